#include "fileserving.h"

#include <microhttpd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

// The one range of "bytes=A-B", "bytes=A-" or "bytes=-N" within size. Nothing for a header that is not of
// that form (it is ignored, the whole file goes out); unsatisfiable for several ranges or one beyond the end.
struct ByteRange {
    bool given = false;
    bool satisfiable = true;
    std::int64_t first = 0;
    std::int64_t length = 0;
};

ByteRange parseRange(const std::string& header, std::int64_t size) {
    ByteRange range;
    const std::string prefix = "bytes=";
    if (header.compare(0, prefix.size(), prefix) != 0)
        return range;
    const std::string spec = header.substr(prefix.size());
    range.given = true;
    if (spec.find(',') != std::string::npos) {
        range.satisfiable = false; // one range at most: the client must not choose the answer's size
        return range;
    }
    const size_t dash = spec.find('-');
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    const std::string a = dash == std::string::npos ? spec : spec.substr(0, dash);
    const std::string b = dash == std::string::npos ? std::string() : spec.substr(dash + 1);
    if (dash == std::string::npos || (!digits(a) && !digits(b)) || (!a.empty() && !digits(a)) ||
        (!b.empty() && !digits(b))) {
        range.given = false;
        return range;
    }
    if (a.empty()) {
        const std::int64_t tail = std::min<std::int64_t>(std::stoll(b), size);
        range.first = size - tail;
        range.length = tail;
        range.satisfiable = tail > 0;
        return range;
    }
    range.first = std::stoll(a);
    const std::int64_t last = b.empty() ? size - 1 : std::min<std::int64_t>(std::stoll(b), size - 1);
    range.satisfiable = range.first < size && last >= range.first;
    range.length = last - range.first + 1;
    return range;
}

} // namespace

void ServeFile(const std::string& folder, const std::string& name, HttpResponse& res) {
    if (name.find('\0') != std::string::npos) {
        res.status = 400; // a NUL would cut the name short on its way to the file system
        return;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            res.status = 404;
            return;
        }
        start = end + 1;
    }
    const std::string path = folder + '/' + name;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        res.status = 404;
        return;
    }
    res.file = path;
    const bool zip = name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0;
    res.set_header("Content-Type", zip ? "application/zip" : "application/octet-stream");
}

MHD_Response* FileReply(const HttpRequest& req, HttpResponse& res) {
    const int fd = open(res.file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0)
            close(fd);
        res = HttpResponse();
        res.status = 404;
        return nullptr;
    }
    const std::int64_t size = info.st_size;
    const ByteRange range = parseRange(req.get_header_value("Range"), size);
    if (range.given && !range.satisfiable) {
        close(fd);
        const std::string contentRange = "bytes */" + std::to_string(size);
        res = HttpResponse();
        res.status = 416;
        res.set_header("Content-Range", contentRange);
        return nullptr;
    }
    const std::int64_t first = range.given ? range.first : 0;
    const std::int64_t length = range.given ? range.length : size;
    // Streamed from the file by the event loop; MHD closes fd when it is done.
    MHD_Response* reply =
        MHD_create_response_from_fd_at_offset64(static_cast<uint64_t>(length), fd, static_cast<uint64_t>(first));
    if (range.given) {
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(first) + '-' + std::to_string(first + length - 1) +
                                            '/' + std::to_string(size));
    }
    res.set_header("Accept-Ranges", "bytes");
    return reply;
}
