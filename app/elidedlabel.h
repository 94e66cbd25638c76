#pragma once

#include <QLabel>

// A one-line label that never cuts its text off: where it is given less room than its text needs, it shows the
// text shortened in the middle (a path keeps its start and its file name) and the whole text as its tool tip.
class TElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
