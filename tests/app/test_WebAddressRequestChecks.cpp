// The web-address conversation as the redirector holds it, against a stand-in server that checks
// what a real one checks: the client type the connect request announced and the session cookie
// the web-address request carries. A wrong value fails the resolution with the server's refusal;
// the right ones resolve.

#include "AppTestSupport.h"
#include "../protocol/test_ServerStubProcess.h"

#include "CVLURLRedirectorApp.h"

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

class WebAddressRequestChecksTest : public RedirectorHomeTest
{
};

}  // namespace

TEST_F(WebAddressRequestChecksTest, ServerRefusesAnotherClientTypeOrCookie)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> expect;  // what the server expects of the session
        const char* boxText;              // null: resolved
    };
    // clang-format off
    const Case cases[] = {
        {"the redirector's client type and cookie", {},
         nullptr},
        {"server serves another client type",       {"--client-type", "36"},
         "An unknown error occurred. Unsupported client type."},
        {"server gave the session another cookie",  {"--session-cookie", "7"},
         "You are not logged in to the project. Your session was dropped. Unknown session."},
    };
    // clang-format on
    auto& app = *qobject_cast<CVLURLRedirectorApp*>(QCoreApplication::instance());
    app.ReloadPrefs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubProcess stub;
        std::vector<std::string> args{"--bind", "127.0.0.1", "--project", "P=https://alm.example/web,5"};
        args.insert(args.end(), c.expect.begin(), c.expect.end());
        std::string why;
        ASSERT_TRUE(stub.Start(args, &why)) << why;
        SeenBox box;
        if (c.boxText)
            AnswerBox(box, QMessageBox::Ok);
        CVLString address;
        const std::string link = "vlstudio://127.0.0.1:" + std::to_string(stub.Port()) + "//P/dfct?recordID=9";
        const bool resolved = app.HandleGetWebURL(CVLString(link.c_str()), address);
        if (c.boxText) {
            EXPECT_FALSE(resolved);
            EXPECT_TRUE(box.shown);
            EXPECT_EQ(box.text.toStdString(), c.boxText);
            EXPECT_EQ(address.GetLength(), 0u);
        } else {
            EXPECT_TRUE(resolved);
            EXPECT_EQ(StdStr(address), "https://alm.example/web/5/issues/9/");
        }
        EXPECT_EQ(stub.Stop(), 0);
    }
}
