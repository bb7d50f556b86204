// The editor's browser sign-in in the real window, against the tests' own authorization server and a
// stand-in browser (the first xdg-open on PATH): the button shows only for an offered provider, a
// sign-in marks the password field and the added account, its refresh token is kept under the
// account's user and host, and deleting or editing the account away from the sign-in removes it.
#include "AccountsController.h"
#include "AccountsGroup.h"
#include "BrowserSignInMark.h"
#include "MemorySecretStore.h"
#include "OAuthTestServer.h"
#include "WindowRig.h"
#include "XdgOpen.h"
#include "YazikStroka.h"

#include <QtTest>

namespace {

const QString kDomain = QStringLiteral("example.test");

bool signedIn(const AccountsGroup& g) {
    return g.PasswordEdit_PNParol->property("browserSignIn").toBool();
}

} // namespace

class TestSignInField : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    std::unique_ptr<OAuthTestServer> m_auth;

    struct Window {
        WindowRig rig;
        MemorySecretStore store;
        XdgOpen browser;
        TAAForm1* form = nullptr;
        AccountsGroup* g = nullptr;

        Window() {
            rig.services.secrets = &store;
            rig.services.browser = &browser;
            form = &rig.create();
            g = form->parts().GroupBox_NastrEm;
        }
        void type(const QString& login, const QString& host) {
            g->Combo_PNDomain->setEditText(kDomain);
            g->Edit_PNLogin->setText(login);
            g->Edit_PNHostIMAP->setText(host);
        }
        bool signIn() {
            g->Button_PNBrowserSignIn->click();
            return QTest::qWaitFor([&] { return signedIn(*g); }, 20000);
        }
        void select(int row) {
            g->ListView_Em->selectRecordRow(row, true);
            form->accounts().ListView_EmClick();
        }
        QString key(const QString& login) const {
            AListEm em;
            em.Login = login;
            em.Domain = kDomain;
            em.HostIMAP = QStringLiteral("imap.example.test");
            return refreshTokenKey(em);
        }
    };

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_auth = std::make_unique<OAuthTestServer>(m_tmp.filePath(QStringLiteral("auth")));
        QString error;
        QVERIFY2(m_auth->start(&error), qPrintable(error));
        qputenv("LORVU_OAUTH_PROVIDERS", m_auth->writeProviders({QStringLiteral("imap.example.test")}).toLocal8Bit());
        qputenv("PATH", (m_auth->browserFolder() + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
    }
    void cleanupTestCase() { m_auth.reset(); }

    // The button stands beside the password only for a host the providers file covers.
    void buttonOnlyForOfferedHosts() {
        Window w;
        QVERIFY(w.rig.showAndWait());
        w.type(QStringLiteral("user"), QStringLiteral("imap.other.test"));
        QVERIFY(!w.g->Button_PNBrowserSignIn->isVisible());
        w.g->Edit_PNHostIMAP->setText(QStringLiteral("imap.example.test"));
        QVERIFY(w.g->Button_PNBrowserSignIn->isVisible());
        QCOMPARE(w.g->Button_PNBrowserSignIn->text(), Stroka(w.form->state(), LanguageLine::SignInButton));
        QVERIFY(!w.g->Button_PNBrowserSignIn->text().isEmpty());
    }

    // A sign-in, then "Добавить": the account carries the mark, its token is kept under its user, and
    // the field says how the account signs in.
    void signInAndAdd() {
        Window w;
        QVERIFY(w.rig.showAndWait());
        const int codes = m_auth->stats().value(QStringLiteral("code")).toInt();
        w.type(QStringLiteral("user"), QStringLiteral("imap.example.test"));
        w.g->PasswordEdit_PNParol->setText(QStringLiteral("typed before"));
        QVERIFY(w.signIn());
        QCOMPARE(m_auth->stats().value(QStringLiteral("code")).toInt(), codes + 1);
        QVERIFY(w.g->PasswordEdit_PNParol->text().isEmpty());
        QCOMPARE(w.g->PasswordEdit_PNParol->placeholderText(), Stroka(w.form->state(), LanguageLine::SignedInMark));
        QVERIFY(w.store.items().isEmpty()); // kept only once the account is saved
        w.g->Button_Dobav->click();
        QCOMPARE(w.form->state().ListEm.size(), size_t(1));
        QVERIFY(signsInThroughBrowser(*w.form->state().ListEm[0]));
        QCOMPARE(w.store.items().keys(), QStringList{w.key(QStringLiteral("user"))});
        QVERIFY(!w.store.items().first().isEmpty());
        QVERIFY(w.rig.errors.isEmpty());
    }

    // The sign-in is the user's the provider signed in: another login, or a typed password, ends it.
    void anotherUserOrAPasswordEndsIt() {
        Window w;
        QVERIFY(w.rig.showAndWait());
        w.type(QStringLiteral("user"), QStringLiteral("imap.example.test"));
        QVERIFY(w.signIn());
        w.g->Edit_PNLogin->setText(QStringLiteral("other"));
        QVERIFY(!signedIn(*w.g));
        QCOMPARE(w.form->accounts().fields().Parol, QString());
        w.g->Edit_PNLogin->setText(QStringLiteral("user"));
        QVERIFY(w.signIn());
        QTest::keyClicks(w.g->PasswordEdit_PNParol, QStringLiteral("pw"));
        QVERIFY(!signedIn(*w.g));
        QCOMPARE(w.form->accounts().fields().Parol, QStringLiteral("pw"));
        w.g->Button_Dobav->click();
        QCOMPARE(w.form->state().ListEm[0]->Parol, QStringLiteral("pw"));
        QVERIFY(w.store.items().isEmpty());
    }

    // Deleting removes the token unless another account of the same user and host still signs in
    // with it (the editor refuses such a repeat, a data file may hold one); editing the account to a
    // password removes it too.
    void deleteAndEditRemoveTheToken() {
        Window w;
        QVERIFY(w.rig.showAndWait());
        w.type(QStringLiteral("user"), QStringLiteral("imap.example.test"));
        QVERIFY(w.signIn());
        w.g->Button_Dobav->click();
        w.type(QStringLiteral("second"), QStringLiteral("imap.example.test"));
        QVERIFY(w.signIn());
        w.g->Button_Dobav->click();
        AppState& st = w.form->state();
        auto copy = st.newAccount();
        *copy = *st.ListEm[0];
        st.renewId(*copy);
        st.ListEm.push_back(std::move(copy));
        w.form->accounts().resetRows();
        QCOMPARE(w.store.items().size(), 2);

        w.select(0); // the loaded account shows its sign-in
        QVERIFY(signedIn(*w.g));
        w.g->Button_Udal->click();
        QCOMPARE(st.ListEm.size(), size_t(2));
        QVERIFY(w.store.items().contains(w.key(QStringLiteral("user")))); // the copy still signs in with it
        w.select(1);
        QCOMPARE(st.ListEm[1]->Login, QStringLiteral("user"));
        w.g->Button_Udal->click();
        QVERIFY(!w.store.items().contains(w.key(QStringLiteral("user"))));

        w.select(0);
        QCOMPARE(st.ListEm[0]->Login, QStringLiteral("second"));
        QTest::keyClicks(w.g->PasswordEdit_PNParol, QStringLiteral("secret"));
        w.g->Button_Redakt->click();
        QCOMPARE(st.ListEm[0]->Parol, QStringLiteral("secret"));
        QVERIFY(w.store.items().isEmpty());
        QVERIFY(w.rig.errors.isEmpty());
    }
};

QTEST_MAIN(TestSignInField)
#include "tst_signinfield.moc"
