#pragma once

// kelo-service serve | adduser | sms | keygen | publish. Returns the process exit code: 0 done, 1 failed,
// 2 bad arguments (a one-line error, and nothing created).
int RunCommandLine(int argc, char** argv);
