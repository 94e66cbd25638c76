#pragma once

#include <QString>

struct HttpRequest;

// Keeps pages of other sites from acting through the user's browser: posting this site's forms, signing the
// user in to an account of their choosing, or opening a sign-in link.
namespace BrowserGuard {

inline constexpr char kFormCookieName[] = "kelo_form";

// False when the browser says the request comes from a page of another origin: an Origin or Referer that is not
// this site's own (the scheme the service speaks and the request's Host), or a Sec-Fetch-Site other than
// same-origin or none. A request that says nothing of where it comes from (a link opened from the desktop, a
// program) passes.
bool FromThisSite(const HttpRequest& req, bool tls);

// The sign-in and registration forms come before any session: their token is bound to a random cookie of the
// browser instead, which another site can neither read nor have the browser send with its own posts.
QString FormCookieId(const HttpRequest& req);
QString NewFormCookieId();
QString FormCookieValue(const QString& id, bool secure);
QString SignInFormToken(const QString& formCookieId);

// A field of a posted form's body; never taken from the query, where it would end up in logs and histories.
QString BodyField(const HttpRequest& req, const char* name);

} // namespace BrowserGuard
