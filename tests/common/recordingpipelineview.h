#pragma once

#include "pipeline.h"

#include <QList>
#include <QStringList>
#include <QWidget>

// The window side of a pipeline in tests: records every wait state with the wait text it came with, counts the
// shared errors, and shows or hides a wait window when one is given.
class RecordingPipelineView final : public TPipelineView {
public:
    void SetWaitState(bool bdone) override {
        states.append(bdone);
        if (!bdone && pipeline)
            waitTexts.append(pipeline->WaitText);
        if (wait)
            wait->setVisible(!bdone);
    }
    void SharedErrorArrived() override { ++sharedErrors; }

    THttpPipeline* pipeline = nullptr; // whose wait text is recorded
    QWidget* wait = nullptr;
    QList<bool> states;
    QStringList waitTexts;
    int sharedErrors = 0;
};
