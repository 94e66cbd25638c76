#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Tfmwait;
}
class QShortcut;
class THttpPipeline;

// The wait window of the request pipeline: borderless, on top, with a cancel link for the request. It never takes
// the focus: Escape in any window of the program cancels while it shows.
class Tfmwait final : public QWidget {
    Q_OBJECT
public:
    explicit Tfmwait(THttpPipeline* pipeline);
    ~Tfmwait() override;

    void Label1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override; // the request's text, Escape cancels
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<Ui::Tfmwait> ui;
    THttpPipeline* pipeline;
    QShortcut* cancelKey;
};

// The wait window of the running client; created hidden at start-up and kept until exit.
extern Tfmwait* fmwait;
