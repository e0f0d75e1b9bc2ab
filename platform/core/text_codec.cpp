#include "platform/core/text_codec.h"

#include <QtGlobal>

#include <uchardet/uchardet.h>

#include <iconv.h>
#include <strings.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

// QString's own code units, in the host's byte order.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kUtf16Native = "UTF-16LE";
#else
constexpr const char* kUtf16Native = "UTF-16BE";
#endif

const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

// The converters one thread has opened, by "to\nfrom"; closed when the thread ends.
class ConverterCache {
  public:
    ~ConverterCache() {
        for (auto& [key, cd] : _converters) {
            if (cd != kInvalid) iconv_close(cd);
        }
    }

    // An open converter (its shift state reset), or kInvalid when iconv does not know the pair.
    iconv_t get(const char* to, const char* from) {
        std::string key = std::string(to) + '\n' + from;
        auto it = _converters.find(key);
        if (it == _converters.end()) it = _converters.emplace(std::move(key), iconv_open(to, from)).first;
        if (it->second != kInvalid) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
        return it->second;
    }

  private:
    std::unordered_map<std::string, iconv_t> _converters;
};

thread_local ConverterCache tConverters;

// Size of one code unit of a charset, so that an invalid unit can be skipped whole.
size_t unitSize(const char* charset) {
    const char* name = charset;
    if (strncasecmp(name, "UTF-16", 6) == 0 || strncasecmp(name, "UCS-2", 5) == 0) return 2;
    if (strncasecmp(name, "UTF-32", 6) == 0 || strncasecmp(name, "UCS-4", 5) == 0) return 4;
    return 1;
}

}  // namespace

namespace platform {

bool textCodecAvailable(const char* charset) {
    if (!charset || !*charset) return false;
    return tConverters.get(kUtf16Native, charset) != kInvalid &&
           tConverters.get(charset, kUtf16Native) != kInvalid;
}

bool appendDecodedText(QString* out, const char* bytes, size_t length, const char* charset) {
    iconv_t cd = tConverters.get(kUtf16Native, charset);
    if (cd == kInvalid) return false;
    if (length == 0) return true;
    const qsizetype oldSize = out->size();
    // One input byte gives at most one UTF-16 unit for nearly every charset; the room grows
    // for the few that expand.
    qsizetype room = static_cast<qsizetype>(length) + 8;
    out->resize(oldSize + room);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    qsizetype written = 0;
    bool flushing = false;
    for (;;) {
        char* outStart = reinterpret_cast<char*>(out->data() + oldSize + written);
        char* outPtr = outStart;
        size_t outLeft = static_cast<size_t>(room - written) * 2;
        // The input first, then once more without input to end the shift state.
        const size_t rc = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                   : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        written += static_cast<qsizetype>((outPtr - outStart) / 2);
        if (rc != static_cast<size_t>(-1)) {
            if (flushing) break;
            flushing = true;
            continue;
        }
        if (err != E2BIG) {
            out->resize(oldSize);  // EILSEQ or EINVAL: nothing is appended
            return false;
        }
        room = room * 2 + 16;
        out->resize(oldSize + room);
    }
    out->resize(oldSize + written);
    return true;
}

bool encodeText(const QString& text, const char* charset, bool lossy, QByteArray* out) {
    out->clear();
    iconv_t cd = tConverters.get(charset, kUtf16Native);
    if (cd == kInvalid) return false;
    QByteArray result;
    result.resize(text.size() * 4 + 16);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    qsizetype written = 0;
    bool flushed = false;
    while (!flushed) {
        char* outStart = result.data() + written;
        char* outPtr = outStart;
        size_t outLeft = static_cast<size_t>(result.size() - written);
        size_t rc;
        if (inLeft > 0) {
            rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        } else {
            rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
            if (rc != static_cast<size_t>(-1)) flushed = true;
        }
        const int err = errno;
        written += outPtr - outStart;
        if (rc != static_cast<size_t>(-1)) continue;
        if (err == E2BIG) {
            result.resize(result.size() * 2 + 16);
            continue;
        }
        if (!lossy) return false;
        // An unrepresentable character (or a lone surrogate): write the charset's '?' in its
        // place and go on after it.
        const char16_t* unit = reinterpret_cast<const char16_t*>(in);
        size_t skip = 2;
        if (err == EILSEQ && inLeft >= 4 && QChar::isHighSurrogate(unit[0]) && QChar::isLowSurrogate(unit[1]))
            skip = 4;
        if (inLeft < skip) skip = inLeft;
        in += skip;
        inLeft -= skip;
        static const char16_t question = u'?';
        char* qIn = reinterpret_cast<char*>(const_cast<char16_t*>(&question));
        size_t qLeft = 2;
        for (;;) {
            char* qOutStart = result.data() + written;
            char* qOut = qOutStart;
            size_t qOutLeft = static_cast<size_t>(result.size() - written);
            const size_t qrc = iconv(cd, &qIn, &qLeft, &qOut, &qOutLeft);
            written += qOut - qOutStart;
            if (qrc == static_cast<size_t>(-1) && errno == E2BIG) {
                result.resize(result.size() * 2 + 16);
                continue;
            }
            break;
        }
    }
    result.resize(written);
    *out = result;
    return true;
}

QByteArray convertToUtf8(const char* bytes, size_t length, const char* charset) {
    QByteArray result;
    iconv_t cd = tConverters.get("UTF-8", charset);
    if (cd == kInvalid) return result;
    result.resize(static_cast<qsizetype>(length) * 2 + 16);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    qsizetype written = 0;
    const size_t unit = unitSize(charset);
    while (inLeft > 0) {
        char* outStart = result.data() + written;
        char* outPtr = outStart;
        size_t outLeft = static_cast<size_t>(result.size() - written);
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        written += outPtr - outStart;
        if (rc != static_cast<size_t>(-1)) break;
        if (err == E2BIG) {
            result.resize(result.size() * 2 + 16);
            continue;
        }
        if (err == EINVAL) break;  // incomplete sequence at the end
        // Invalid unit: a replacement character instead, then on after the unit.
        if (result.size() - written < 3) result.resize(result.size() * 2 + 16);
        memcpy(result.data() + written, "\xEF\xBF\xBD", 3);
        written += 3;
        const size_t skip = inLeft < unit ? inLeft : unit;
        in += skip;
        inLeft -= skip;
    }
    result.resize(written);
    return result;
}

QByteArray detectCharset(const char* bytes, size_t length) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                                            &uchardet_delete);
    if (!detector) return {};
    if (uchardet_handle_data(detector.get(), bytes, length) != 0) return {};
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    return name ? QByteArray(name) : QByteArray();
}

}  // namespace platform
