/*
 * All commands are handled by RunCommandLine; its result is the exit status.
 */
#include "commandline.h"

int main(int argc, char** argv) {
    return RunCommandLine(argc, argv);
}
