// The version check on arbitrary version data. The network answers every request with the
// input after its first byte (status 200), so the check reads it as the downloaded property
// list: redirects, the entry for the player's bundle, the Beta and Release records, the
// donation page, the dialog and the page it opens. The first byte chooses the dialog's answer
// (low two bits), whether betas are wanted (bit 2), whether the user asked (bit 3) and the
// player's own build (high four bits). Each input runs on fresh in-memory settings.

#include "app/alert_presenter.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "app/version_check.h"
#include "app/version_data_loader.h"
#include "app/web_page_opener.h"
#include "platform/core/defaults_store.h"
#include "platform/core/log.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A finished answer of status 200 carrying `body`, delivered from the event loop as a real
// reply delivers it.
class FixedReply : public QNetworkReply {
  public:
    FixedReply(const QNetworkRequest& request, const QByteArray& body, QObject* parent)
        : QNetworkReply(parent), _body(body) {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setHeader(QNetworkRequest::ContentLengthHeader, _body.size());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QTimer::singleShot(0, this, [this] {
            emit metaDataChanged();
            emit readyRead();
            setFinished(true);
            emit finished();
        });
    }
    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return _body.size() - _offset + QIODevice::bytesAvailable(); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min<qint64>(maxSize, _body.size() - _offset);
        if (count <= 0) return isFinished() ? -1 : 0;
        memcpy(data, _body.constData() + _offset, static_cast<size_t>(count));
        _offset += count;
        return count;
    }

  private:
    QByteArray _body;
    qint64 _offset = 0;
};

// Answers every request with the same body, without touching the network.
class FixedNetwork : public QNetworkAccessManager {
  public:
    QByteArray body;

  protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override {
        return new FixedReply(request, body, this);
    }
};

class ChosenAnswer : public CNAlertPresenter {
  public:
    explicit ChosenAnswer(int answer) : _answer(answer) {}
    int runAlert(const CNAlert& alert) override {
        volatile qsizetype length = alert.title.size() + alert.message.size();
        (void)length;
        return _answer;
    }

  private:
    int _answer;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    platform::setSystemLogEnabled(false);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static FixedNetwork network;
    network.body = QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    platform::UserDefaults store{QString()};
    CNUserDefaults::resetForTesting(&store);
    auto* defaults = CNUserDefaults::standardUserDefaults();
    defaults->setObject(QVariantList{QStringLiteral("http://mirror.invalid/cinelle/")}, CNMirrorsKey);
    defaults->setBool((data[0] & 4) != 0, CNNewVersionShouldCheckBeta);

    static constexpr int kAnswers[] = {CNAlertPresenter::kAlertDefaultReturn,
                                       CNAlertPresenter::kAlertAlternateReturn,
                                       CNAlertPresenter::kAlertOtherReturn, 7};
    CNVersionCheck::Services services;
    services.alerts = std::make_shared<ChosenAnswer>(kAnswers[data[0] & 3]);
    services.loader = std::make_shared<CNVersionDataLoader>(&network);
    services.opener = CNWebPageOpener([](const QUrl& url) { return url.isValid(); });
    services.quit = [] {};
    services.ownBuild = (data[0] >> 4) * 8;
    services.bundleIdentifier = QStringLiteral("org.cinelle.player");
    {
        CNVersionCheck check(std::move(services));
        check.checkLatestVersion((data[0] & 8) != 0);
    }
    CNUserDefaults::resetForTesting(nullptr);
    return 0;
}
