#pragma once

#include "httpmessage.h"

#include <string>

struct MHD_Response;

// Files served from a folder: the name is checked part by part (no empty part, "." or ".."), only regular
// files go out, streamed from the disk with at most one byte range.

// Points res at the file name (the path below the served prefix) of folder, or sets 400/404.
void ServeFile(const std::string& folder, const std::string& name, HttpResponse& res);
// The reply streaming res.file for req's Range header (206 with Content-Range for a range); nullptr with res
// turned into a 404 (the file went) or a 416 (a range outside it).
MHD_Response* FileReply(const HttpRequest& req, HttpResponse& res);
