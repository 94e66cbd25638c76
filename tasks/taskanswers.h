#pragma once

#include <QString>

// Reading the two answers whose texts are meant for the user. Both keep the whole text after the first "|",
// blanks and further bars included, where the loose field splitter would cut it at every blank.

// An SMS is a few hundred characters at most: a longer text is cut to this many, with "…" at the cut, so that
// an answer of megabytes cannot stall the window that shows it.
inline constexpr qsizetype kSmsKeptChars = 4096;

// The answer of a code poll ("getVcodeAndHoldMobilenum"): true when the SMS has arrived (at least two fields
// once CR and LF are removed), with its text in sms, cut to kSmsKeptChars.
bool ReadPollAnswer(const QString& sRtn, QString& sms);

// The "message|text" answer of a number request ("getinfo"): true for that form, with the text in message.
bool ReadMessageAnswer(const QString& sRtn, QString& message);
