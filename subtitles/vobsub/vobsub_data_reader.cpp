/*
 * Serves byte ranges from one buffered window, refilled from the device at the requested position
 * when it does not cover the range.
 */
#include "subtitles/vobsub/vobsub_data_reader.h"

#include <QIODevice>

#include <algorithm>
#include <new>

CNVobSubDataReader::CNVobSubDataReader(QIODevice* device, qint64 window)
    : _device(device), _window(std::max<qint64>(window, 1)) {}

CNVobSubDataReader::~CNVobSubDataReader() = default;

qint64 CNVobSubDataReader::read(qint64 at, qint64 size, const std::uint8_t** bytes) {
    if (!_device || at < 0 || size <= 0) return -1;
    const bool inside = _start >= 0 && at >= _start && at <= _start + _length;
    // With bytes 0 to 99 held, asking for 20 at 90 refills from 90 to keep the result contiguous;
    // once the end was met, the 10 left are returned.
    if (!inside || (at + size > _start + _length && !_ended)) {
        const qint64 wanted = std::max(_window, size);
        if (!_bytes || _window < wanted) {
            _bytes.reset(new (std::nothrow) std::uint8_t[std::size_t(wanted)]);
            if (!_bytes) {
                _start = -1;
                return -1;
            }
            _window = wanted;
        }
        // No window counts as held until the refill succeeds, as the buffer may be new or partly
        // overwritten.
        _start = -1;
        if (_device->pos() != at && !_device->seek(at)) return -1;
        qint64 got = 0;
        // A single device read may return less than asked without being at the end.
        while (got < wanted) {
            const qint64 n = _device->read(reinterpret_cast<char*>(_bytes.get()) + got, wanted - got);
            if (n <= 0) break;
            got += n;
        }
        if (got <= 0) return -1;
        _start = at;
        _length = got;
        _ended = got < wanted;
    }
    *bytes = _bytes.get() + (at - _start);
    return std::min(size, _start + _length - at);
}
