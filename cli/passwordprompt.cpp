/*
 * Asks for a password on the controlling terminal with echo turned off and gives back what was
 * typed. PromptForPassword keeps the terminal's settings in the file-scope saved, turns ECHO off,
 * and reads a line. While echo is off, SIGINT and SIGTERM run restoreAndRaise, which writes saved
 * back and then lets the signal end the program. The previous handlers are put back after reading.
 */
#include "passwordprompt.h"

#include <csignal>
#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// Shared with the signal handler, so it must hold the terminal's settings before the handlers are
// installed.
struct termios saved {};

// Ctrl+C at the prompt: the terminal gets its echo back before the program ends as the signal says.
void restoreAndRaise(int signo) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    ::signal(signo, SIG_DFL);
    ::raise(signo);
}

} // namespace

bool CanPromptForPassword() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1;
}

QString PromptForPassword(const QString& prompt) {
    std::fputs(prompt.toUtf8().constData(), stderr);
    std::fflush(stderr);
    // Without the terminal's settings nothing could be restored, so nothing is read and the result
    // is empty.
    if (::tcgetattr(STDIN_FILENO, &saved) != 0)
        return QString();
    struct termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The handlers go in before echo is turned off, so an interrupt at any point after that gets
    // the echo back.
    struct sigaction action {};
    struct sigaction previousInt {};
    struct sigaction previousTerm {};
    action.sa_handler = restoreAndRaise;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string line;
    // Reads bytes up to a newline or end of input, so end of input gives back what was typed so
    // far.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(static_cast<char>(c));
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    std::fputs("\n", stderr);
    const QString password = QString::fromStdString(line);
    // Overwrites the bytes of the password in the local buffer once the QString holds them.
    std::fill(line.begin(), line.end(), '\0');
    return password;
}
