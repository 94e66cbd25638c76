#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Tfmupwin;
}
class QProgressBar;

// The update window: progress of an update run, whose download moves pro1. It has no caption buttons, stays on top
// and refuses to close; only its owner hides it.
class Tfmupwin final : public QWidget {
    Q_OBJECT
public:
    explicit Tfmupwin(QWidget* owner);
    ~Tfmupwin() override;

    QProgressBar* pro1() const;

protected:
    void closeEvent(QCloseEvent* event) override; // refused: the update runs to its end
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tfmupwin> ui;
};
