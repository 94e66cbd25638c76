/*
 * Points the account at the scripted server as its only host, signs in "demo", and gives the view
 * its pipeline.
 */
#include "pagefixture.h"

PageFixture::PageFixture(const TTiming& timing)
    : timing(timing), user(account.Account()), session(&user, server.baseUrl(), &sys), client(account),
      pipeline(&view) {
    account.SetHosts({server.host()});
    account.SetSignedIn(QStringLiteral("demo"), QStringLiteral("tok42"));
    view.pipeline = &pipeline;
}
