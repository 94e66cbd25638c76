/*
 * Shows a fetched HTML page inside a host widget and keeps at most one panel, held in a static
 * guarded pointer. Show builds the panel for a host, first dropping one that sits on another host,
 * then has load start a GET on the panel's own network manager. Every finished reply comes to
 * loaded, which drops replies that were superseded and fills the text browser with either the
 * decoded page or a short plain notice. The panel follows its host's size through an event filter
 * that the constructor installs and Delete removes.
 */
#include "webpanel.h"

#include "msgdlgabi.h"
#include "textcodec.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTextBrowser>
#include <QVBoxLayout>

// Being a QPointer, this reads null as soon as the panel is destroyed, for instance together with
// its host.
QPointer<WebPanel> WebPanel::s_current;

namespace {
// Used as the transfer timeout: a transfer that moves no data for this long is aborted and reaches
// loaded as an error.
constexpr int kTimeoutMs = 10000;
// Only this much of a body is read, so a longer page is cut off at 2 MiB.
constexpr qint64 kMaxPageBytes = 2 * 1024 * 1024;
} // namespace

WebPanel::WebPanel(QWidget* host) : QWidget(host), m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("msgdlgWeb"));
    m_browser->setObjectName(QStringLiteral("msgdlgWebBrowser"));
    m_browser->setAccessibleName(tr("平台公告"));
    // Clicked links open in the system browser instead of replacing the page inside the panel.
    m_browser->setOpenExternalLinks(true);
    m_browser->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_network.setTransferTimeout(kTimeoutMs);
    connect(&m_network, &QNetworkAccessManager::finished, this, &WebPanel::loaded);
    // The starting geometry fills the host; later resizes of the host reach eventFilter.
    host->installEventFilter(this);
    setGeometry(host->rect());
}

WebPanel* WebPanel::Current() {
    return s_current;
}

void WebPanel::Show(QWidget* host, const QString& url) {
    // A panel on a different host is removed first, so a second panel never exists beside it.
    if (s_current && s_current->parentWidget() != host)
        Delete();
    if (!s_current)
        s_current = new WebPanel(host);
    s_current->load(url);
    s_current->show();
    s_current->raise();
}

void WebPanel::SetShown(bool shown) {
    if (s_current) {
        s_current->setVisible(shown);
        if (shown)
            s_current->raise();
    }
}

void WebPanel::Delete() {
    if (s_current) {
        // The filter comes off before the deferred deletion, so the host's events stop reaching a
        // panel that is about to go.
        s_current->parentWidget()->removeEventFilter(s_current);
        s_current->hide();
        s_current->deleteLater();
        s_current = nullptr;
    }
}

bool WebPanel::eventFilter(QObject* watched, QEvent* event) {
    // Reacts only to the host's resizes and passes the base result on, so the host still gets
    // every event.
    if (event->type() == QEvent::Resize && watched == parentWidget())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void WebPanel::load(const QString& url) {
    // An unfinished earlier page is abandoned, so only the newest request may fill the browser.
    if (m_reply)
        m_reply->abort();
    m_browser->setPlainText(tr("正在打开信息页……"));
    QNetworkRequest request{QUrl(url)};
    // Redirects are followed, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The client's own authority (its host may have a certificate that only it signs), beside the system's.
    const QString caFile = QCoreApplication::instance()->property(kMsgDlgCaFileProperty).toString();
    if (!caFile.isEmpty()) {
        QSslConfiguration ssl = request.sslConfiguration();
        // If no certificate can be loaded from the file, the request keeps its default
        // configuration.
        if (ssl.addCaCertificates(caFile))
            request.setSslConfiguration(ssl);
    }
    m_reply = m_network.get(request);
}

void WebPanel::loaded(QNetworkReply* reply) {
    // Each reply is released, whether it is current or stale.
    reply->deleteLater();
    if (reply != m_reply)
        return; // an earlier page, replaced meanwhile
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only status 200 counts, so any other answer, even another 2xx, shows the notice.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        m_browser->setPlainText(tr("信息页暂时无法打开，请稍后再试。"));
        return;
    }
    const QByteArray body = reply->read(kMaxPageBytes);
    // The charset is taken from the reply's Content-Type header.
    const QString html = DecodeText(body, CharsetOf(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    // After redirects this is the final address, so relative links and images resolve against the
    // page they came from.
    m_browser->document()->setBaseUrl(reply->url());
    m_browser->setHtml(html);
}
