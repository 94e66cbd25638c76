#include "announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Draws nothing and takes no click or focus: it exists for assistive technology only.
class TAnnouncement final : public QWidget {
    Q_OBJECT
public:
    explicit TAnnouncement(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("Announcement"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
    }
};

class AnnouncementAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (className != QLatin1String("TAnnouncement"))
        return nullptr;
    return new AnnouncementAccessible(static_cast<QWidget*>(object));
}

} // namespace

void Announce(QWidget* from, const QString& text) {
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    QWidget* window = from->window();
    auto* announcement = window->findChild<TAnnouncement*>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcement)
        announcement = new TAnnouncement(window);
    // Hidden and shown again, so that the same text said twice is heard twice.
    announcement->hide();
    announcement->setAccessibleName(text);
    announcement->raise();
    announcement->show();
}

#include "announcement.moc"
