#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <QWidget>

class QTextBrowser;
class QNetworkReply;

// The service's information page, shown inside a host widget and filling it. A page that cannot be fetched
// leaves a short plain notice in the panel, never an error box. One panel at a time.
class WebPanel final : public QWidget {
    Q_OBJECT
public:
    static void Show(QWidget* host, const QString& url);
    static void SetShown(bool shown);
    static void Delete();
    static WebPanel* Current();

    QTextBrowser* browser() const { return m_browser; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WebPanel(QWidget* host);
    void load(const QString& url);
    void loaded(QNetworkReply* reply);

    QTextBrowser* m_browser;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    static QPointer<WebPanel> s_current;
};
