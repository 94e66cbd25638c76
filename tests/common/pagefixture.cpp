#include "pagefixture.h"

namespace {

TUserInfo signedIn() {
    TUserInfo user;
    user.user = QStringLiteral("demo");
    user.token = QStringLiteral("tok42");
    return user;
}

} // namespace

PageFixture::PageFixture(const TTiming& timing)
    : timing(timing), user(signedIn()), session(&user, server.baseUrl(), &sys), pipeline(&view) {
    view.pipeline = &pipeline;
}
