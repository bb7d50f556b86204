// "oauth signin": signs an account in through the browser (the first xdg-open on PATH opens the
// provider's page) and keeps its refresh token in the user's secret store; "oauth signout" removes
// it. "check --oauth" then checks the account with its token. The tokens are never printed.
#include "BrowserSignIn.h"
#include "BrowserSignInMark.h"
#include "CheckArgs.h"
#include "DataFile.h"
#include "OAuthError.h"
#include "OAuthTokens.h"
#include "Paths.h"
#include "SystemClock.h"
#include "ToolCommand.h"
#include "UserSecrets.h"
#include "XdgOpen.h"

#include <QCoreApplication>

#include <cstdio>

// Both verbs share one path: the account options are parsed, its provider is looked up, and then
// the token is dropped, or obtained in the browser and kept. The provider list is read afresh on
// each call, from a path derived from the program's own folder, and a bad list becomes a
// ToolError.
std::vector<OAuthProvider> toolProviders() {
    try {
        return loadOAuthProviders(oauthProvidersPath(ShippedFilesFolder(QCoreApplication::applicationDirPath())));
    } catch (const OAuthProviderError& e) {
        throw ToolError{QString::fromStdString(e.what())};
    }
}

namespace {

int runOAuth(const QStringList& args) {
    if (args.isEmpty() || (args[0] != QLatin1String("signin") && args[0] != QLatin1String("signout")))
        throw ToolError{QStringLiteral("oauth needs signin or signout")};
    QStringList rest = args.mid(1);
    // The options go through the parser of "check", with --oauth added here so that the user need
    // not type it.
    rest << QStringLiteral("--oauth");
    const CheckRequest q = parseCheckArgs(rest);
    const std::vector<OAuthProvider> providers = toolProviders();
    // Must be declared before tokens: store() returns a reference to an object that secrets owns,
    // and locals are destroyed in reverse order.
    UserSecrets secrets;
    static const SystemClock clock;
    OAuthTokens tokens(providers, secrets.store(), clock);
    // Signing out needs a matching provider too, so an account that none covers stops here for
    // either verb.
    const OAuthProvider* p = tokens.providerOf(q.em);
    if (!p)
        throw ToolError{
            QStringLiteral("no sign-in provider covers %1 or %2 in this build").arg(q.em.HostIMAP, q.em.Domain)};
    try {
        if (args[0] == QLatin1String("signout")) {
            tokens.drop(q.em);
            std::puts("signed out");
            return 0;
        }
        XdgOpen browser;
        BrowserSignIn signIn(*p, browser, clock);
        // The prompt goes to stderr, so stdout carries just the result line.
        std::fputs("Sign in in the browser window that opened...\n", stderr);
        // run() finishes before keep() is entered, so a sign-in that throws stores nothing.
        tokens.keep(q.em, signIn.run(q.em.Login + QLatin1Char('@') + q.em.Domain));
    } catch (const OAuthError& e) {
        throw ToolError{e.message()};
    } catch (const std::exception& e) {
        throw ToolError{QString::fromLocal8Bit(e.what())};
    }
    // A null keyring means that store() chose the sealed file.
    std::printf("signed in with %s; the sign-in is kept in %s\n", qPrintable(p->name),
                secrets.keyring ? "the desktop's keyring" : "the sealed file of the data folder");
    return 0;
}

// printUsage() indents only the first line of a usage text, so the second brings its own four
// spaces.
const ToolCommand oauthCommand("oauth",
                               "oauth signin|signout --host H --port P --login L --domain D\n"
                               "    sign the account in through the browser (xdg-open), or forget its sign-in",
                               runOAuth);

} // namespace
