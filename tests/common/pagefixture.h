#pragma once

#include "clientsession.h"
#include "pipeline.h"
#include "recordingpipelineview.h"
#include "recordingplatform.h"
#include "scriptedserver.h"
#include "serviceclient.h"
#include "session.h"
#include "sessionscope.h"
#include "structutil.h"
#include "timing.h"

#include <memory>

// What a test of a page or a frame stands on: a platform that records, a scripted service, short time limits,
// the account "demo" signed in with its extraction settings (the session's account is also the process-wide one), a
// client of the service on that session, and a pipeline whose window side is recorded. One
// per test function (made in init, freed in cleanup); its members go in the reverse order, so the pipeline ends
// what is still out before the service goes.
struct PageFixture {
    explicit PageFixture(const TTiming& timing = FastTiming());

    RecordingPlatform platform;
    ScriptedServer server;
    TTimingScope timing;
    TSession account;
    TUserInfo& user;
    TSysInfo sys;
    SessionScope session;
    TServiceClient client;
    RecordingPipelineView view;
    THttpPipeline pipeline;
};
