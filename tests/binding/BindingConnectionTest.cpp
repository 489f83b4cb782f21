// Connection on first use, the call wrapper and event dispatch of the binding objects,
// against fake server objects registered under the server's class ids.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "BindingFakeServerTest.h"

namespace zeb::test {
namespace {

// Registers a factory of fake main objects that counts what it creates.
struct TFakeVelkorClass {
    // Goes up once for each run of the factory, so the tests can tell a new connection from a
    // reused one.
    int Created = 0;
    // Shares ownership of the newest fake, which lets a test change its behaviour while a binding
    // object is using it.
    std::shared_ptr<TFakeVelkor> Last;
    // Declared after the members its lambda uses: they are constructed before it and destroyed
    // after it. The lambda holds this, so the struct must stay where it was built.
    TScopedClass Registration{CLASS_zebVelkor, [this] {
                                  ++Created;
                                  Last = std::make_shared<TFakeVelkor>();
                                  // Joins both arguments in the reply, so a result such as
                                  // "<a/>|N1" proves that each arrived, and in the right order.
                                  Last->Sign = [](const std::string& x, const std::string& id) {
                                      return x + "|" + id;
                                  };
                                  return TInterfacePtr(Last);
                              }};
};

// The counter separates creating the binding object, which must leave it at 0, from the first
// call, which brings it to 1.
TEST(BindingConnection, CreatingContactsNoServerAndTheFirstCallConnectsOnce) {
    TFakeVelkorClass fake;
    TzebVelkor gov;
    EXPECT_EQ(fake.Created, 0);
    EXPECT_FALSE(gov.Connected());

    EXPECT_EQ(gov.SignXmlById("<a/>", "N1"), "<a/>|N1");
    EXPECT_EQ(fake.Created, 1);
    EXPECT_TRUE(gov.Connected());
    // A second call with other arguments must reuse the server object, so the count stays at 1.
    gov.SignXmlById("<b/>", "N2");
    EXPECT_EQ(fake.Created, 1);
    EXPECT_EQ(gov.ServerData().ClassID, CLASS_zebVelkor);
    EXPECT_EQ(gov.ServerData().Version, 500);
}

TEST(BindingConnection, UnregisteredClassRaisesStaysUnconnectedAndALaterCallConnects) {
    TzebVelkor gov;
    {
        // A null factory makes the class count as unregistered for this block. RegisterComClass
        // itself refuses a null factory, as the registry test checks.
        TScopedClass missing(CLASS_zebVelkor, nullptr);
        try {
            gov.SignXmlById("<a/>", "N1");
            FAIL() << "no error for an unregistered class";
        } catch (const EServerError& e) {
            EXPECT_EQ(e.ErrorCode(), REGDB_E_CLASSNOTREG);
            EXPECT_NE(e.Message().find("Class not registered"), std::string::npos);
        }
        // The failed attempt must leave no half-made connection, because the same object is used
        // again below.
        EXPECT_FALSE(gov.Connected());
    }
    // The binding object that failed above must look the class up again rather than remember the
    // error.
    TFakeVelkorClass fake;  // registered now
    EXPECT_EQ(gov.SignXmlById("<a/>", "N1"), "<a/>|N1");
    EXPECT_TRUE(gov.Connected());
    EXPECT_EQ(fake.Created, 1);
}

// Three failures on one binding object: a factory that returns nothing, one that returns an object
// of another kind, and one that raises. Each must surface as its own error.
TEST(BindingConnection, ServerObjectsThatCannotBeUsedRaise) {
    TzebVelkor gov;
    {
        TScopedClass none(CLASS_zebVelkor, [] { return TInterfacePtr(); });
        try {
            gov.Version();
            FAIL();
        } catch (const EAssertionFailed& e) {
            // Compares the whole text, so any rewording of the message breaks this test.
            EXPECT_EQ(e.Message(),
                      "DefaultInterface is NULL. Component is not connected to Server. You must "
                      "call \"Connect\" or \"ConnectTo\" before this operation");
        }
    }
    {
        // An object of another class: it does not offer IzebVelkor.
        TScopedClass wrong(CLASS_zebVelkor, [] { return TInterfacePtr(std::make_shared<TFakeGovUtils>()); });
        try {
            gov.Version();
            FAIL();
        } catch (const EServerError& e) {
            EXPECT_EQ(e.ErrorCode(), E_NOINTERFACE);
        }
    }
    {
        // The return type is written out because a lambda that only throws would otherwise be
        // deduced as returning void, which does not fit the factory.
        TScopedClass failing(CLASS_zebVelkor, []() -> TInterfacePtr { throw EServerError("server down", 7); });
        try {
            gov.Version();
            FAIL();
        } catch (const EServerError& e) {
            EXPECT_EQ(e.Message(), "server down");
            EXPECT_EQ(e.ErrorCode(), 7);
        }
    }
    // Checked once, after all three attempts, since none of them may leave a connection behind.
    EXPECT_FALSE(gov.Connected());
}

// An EServerError keeps its own text and code. Other exceptions with a text keep it and get
// 0x80004005, and a thrown int, which has no text, becomes "Catastrophic failure" with
// E_UNEXPECTED.
TEST(BindingConnection, AFailedCallRaisesEServerErrorWithTheServersTextAndCode) {
    struct TCase {
        std::function<std::string()> Post;
        std::string Message;
        // The casts in the table are needed because braces forbid narrowing, and 0x80072EFD does
        // not fit a long of 32 bits.
        long Code;
    } cases[] = {
        {[]() -> std::string { throw EServerError("Not Found (404)", 0x80072EFD); },
         "Not Found (404)", static_cast<long>(0x80072EFD)},
        {[]() -> std::string { throw std::runtime_error("socket closed"); }, "socket closed",
         static_cast<long>(0x80004005)},
        {[]() -> std::string { throw EConversionError("'x' is not a valid integer value"); },
         "'x' is not a valid integer value", static_cast<long>(0x80004005)},
        {[]() -> std::string { throw 42; }, "Catastrophic failure", E_UNEXPECTED},
    };
    TFakeVelkorClass fake;
    TzebVelkor gov;
    // Connects explicitly so that fake.Last exists before its reference count is read and its Post
    // is replaced.
    gov.Connect();
    // The baseline for the last check. A reference kept by any failed call would raise the count
    // above it.
    const long references = fake.Last.use_count();
    for (const auto& c : cases) {
        // Replaces the behaviour of the object already connected, so all the cases run over one
        // connection.
        fake.Last->Post = c.Post;
        // A marker that survives only if the call assigns nothing.
        std::string reply = "not set";
        try {
            reply = gov.PostSOAP("https://127.0.0.1:1/ws", "<env/>", "urn:a", "r", "urn:ns");
            // Records the failure and goes on, so one bad row does not hide the results of the
            // rows after it.
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const EServerError& e) {
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_EQ(e.ErrorCode(), c.Code);
        }
        EXPECT_EQ(reply, "not set") << "a failed call hands out no reply";
        EXPECT_TRUE(gov.Connected()) << "a failed call keeps the connection";
    }
    EXPECT_EQ(fake.Last.use_count(), references) << "the wrapper released its reference";
}

TEST(BindingConnection, AnOutArgumentIsClearedBeforeTheCall) {
    TScopedClass utils(CLASS_zebGovUtils, [] { return TInterfacePtr(std::make_shared<TFakeGovUtils>()); });
    TzebGovUtils u;
    std::string value = "stale";
    // No node matches, so the call returns false and has nothing to write. The empty value seen
    // next comes from the clearing.
    EXPECT_FALSE(u.XPathSelectSingleNode("<a/>", "//b", value, "", true));
    EXPECT_EQ(value, "");
    TStringList nodes;
    nodes.Add("stale");
    // The list must end up empty even though the call raises, which shows that the clearing does
    // not depend on success.
    EXPECT_THROW(u.XPathSelectNodes("<a/>", "//b", nodes, "", true), EServerError);  // unsupported here
    EXPECT_EQ(nodes.Count(), 0);
}

TEST(BindingConnection, ConnectToAndDisconnectAttachAndDetachTheEventSink) {
    // The test holds its own reference, so the server outlives the binding object and can still be
    // asked about its sinks afterwards.
    auto server = std::make_shared<TFakeVelkor>();
    std::vector<std::string> progress;
    {
        TzebVelkor gov;
        gov.OnProgress = [&](TzebVelkor* sender, const std::string& m) {
            EXPECT_EQ(sender, &gov);
            progress.push_back(m);
        };
        // Uses the object handed in, so this test registers no class. The handler is already
        // assigned when the sink is attached.
        gov.ConnectTo(server);
        EXPECT_TRUE(server->HasSinks());
        server->Fire(DISPID_zebVelkor_OnProgress, {"one"});
        gov.Disconnect();
        EXPECT_FALSE(gov.Connected());
        EXPECT_FALSE(server->HasSinks());
        // Fired with no sink attached, so "lost" must not appear in the recorded list.
        server->Fire(DISPID_zebVelkor_OnProgress, {"lost"});
        // Connects again so that the destructor at the end of the block has a sink to remove.
        gov.ConnectTo(server);
    }
    EXPECT_FALSE(server->HasSinks()) << "destroying the binding object detaches it";
    EXPECT_EQ(progress, std::vector<std::string>{"one"});
}

// What a handler received: its name and its texts.
using TRecord = std::vector<std::string>;

// Each handler records a name and its texts, so a row checks both which handler ran and what it
// was given.
TEST(BindingEvents, MainObjectEventsByDispatchId) {
    auto server = std::make_shared<TFakeVelkor>();
    TzebVelkor gov;
    std::vector<TRecord> got;
    gov.OnProgress = [&](TzebVelkor*, const std::string& m) { got.push_back({"Progress", m}); };
    gov.OnLog = [&](TzebVelkor*, const std::string& s, const std::string& id, const std::string& f) {
        got.push_back({"Log", s, id, f});
    };
    gov.OnAfterLoadDataReport = [&](TzebVelkor*) { got.push_back({"AfterLoad"}); };
    gov.OnCheckCertificate = [&](TzebVelkor*, const std::string& n) { got.push_back({"Check", n}); };
    gov.ConnectTo(server);

    // The last three rows, with ids -1, 202 and 999, expect nothing to be recorded. 202 carries
    // four arguments, so it is ignored for its id and not for a lack of data.
    const struct {
        int DispId;
        TEventArgs Args;
        TRecord Expected;  // empty: ignored
    } cases[] = {
        {201, {"step"}, {"Progress", "step"}},
        {205, {"env", "35123", "/log/35123-env.xml"}, {"Log", "env", "35123", "/log/35123-env.xml"}},
        {206, {}, {"AfterLoad"}},
        {207, {"EMPRESA LTDA:123"}, {"Check", "EMPRESA LTDA:123"}},
        {205, {"ret"}, {"Log", "ret", "", ""}},  // missing arguments read as empty
        {-1, {"x"}, {}},
        {202, {"a", "b", "c", "d"}, {}},
        {999, {}, {}},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so a leftover record cannot satisfy the next one.
        got.clear();
        server->Fire(c.DispId, c.Args);
        if (c.Expected.empty())
            EXPECT_TRUE(got.empty()) << "DISPID " << c.DispId;
        else
            EXPECT_EQ(got, std::vector<TRecord>{c.Expected}) << "DISPID " << c.DispId;
    }

    // Unassigned handlers are skipped without error.
    gov.OnProgress = nullptr;
    gov.OnLog = nullptr;
    gov.OnAfterLoadDataReport = nullptr;
    gov.OnCheckCertificate = nullptr;
    got.clear();
    // Only the handlers write to got, so an empty list is certain here. The real check is that
    // Fire returns without raising for all four ids.
    for (int id : {201, 205, 206, 207}) server->Fire(id, {"a", "b", "c"});
    EXPECT_TRUE(got.empty());
}

TEST(BindingEvents, UtilityObjectLogEventsInOrderDuringTheCall) {
    TScopedClass utils(CLASS_zebGovUtils, [] { return TInterfacePtr(std::make_shared<TFakeGovUtils>()); });
    TzebGovUtils u;
    std::vector<TRecord> got;
    // Runs before any handler is assigned. Its texts equal those of the later call, and the final
    // comparison would show them as extra records.
    u.Log("<x/>", "env", "N1", "N1-env.xml", "/tmp/");  // no handler assigned: nothing happens
    u.OnLog = [&](TzebGovUtils* sender, const std::string& n, const std::string& id, const std::string& f) {
        EXPECT_EQ(sender, &u);
        got.push_back({"Log", n, id, f});
    };
    u.OnLogContent = [&](TzebGovUtils*, const std::string& n, const std::string& id,
                         const std::string& f, const std::string& c) {
        got.push_back({"Content", n, id, f, c});
    };
    u.Log("<x/>", "env", "N1", "N1-env.xml", "/tmp/");
    // Fixes the order, log first and content second, and shows the document text arriving as the
    // last argument. The outer parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(got, (std::vector<TRecord>{{"Log", "env", "N1", "N1-env.xml"},
                                         {"Content", "env", "N1", "N1-env.xml", "<x/>"}}));
}

TEST(BindingEvents, AHandlerThatRaisesFailsTheCallAsAServerError) {
    TScopedClass utils(CLASS_zebGovUtils, [] { return TInterfacePtr(std::make_shared<TFakeGovUtils>()); });
    TzebGovUtils u;
    u.OnLog = [](TzebGovUtils*, const std::string&, const std::string&, const std::string&) {
        // Raised inside the event, while the call to Log is still running. The caller must see it
        // as that call's own failure, with the handler's text kept.
        throw Exception("handler failed");
    };
    try {
        u.Log("<x/>", "env", "N1", "f.xml", "/tmp/");
        FAIL();
    } catch (const EServerError& e) {
        EXPECT_EQ(e.Message(), "handler failed");
    }
}

TEST(BindingFactories, CreateGivesTheDefaultInterfaceAndOnlyThisMachineIsReachable) {
    TFakeVelkorClass fake;
    auto intf = CozebVelkor::Create();
    ASSERT_TRUE(intf);
    EXPECT_EQ(intf->SignXmlById("<a/>", "1"), "<a/>|1");
    // The local machine's name is accepted and runs the same factory, which gives the second
    // object counted below.
    EXPECT_TRUE(CozebVelkor::CreateRemote("localhost"));
    EXPECT_EQ(fake.Created, 2);
    EXPECT_THROW(CozebVelkor::CreateRemote("sefaz.example"), EServerError);
    // The count has not moved, so the other host was refused before any object was created.
    EXPECT_EQ(fake.Created, 2);
}

TEST(BindingRegistry, ClassIdsCompareWithoutCaseAndBadRegistrationsRaise) {
    const std::string id = "{0A0B0C0D-1111-2222-3333-444455556666}";
    // Registered in upper case and looked up below in lower case, both for the query and for the
    // creation.
    TScopedClass reg(id, [] { return TInterfacePtr(std::make_shared<TFakeVelkor>()); });
    EXPECT_TRUE(IsComClassRegistered("{0a0b0c0d-1111-2222-3333-444455556666}"));
    EXPECT_TRUE(CreateComObject("{0a0b0c0d-1111-2222-3333-444455556666}"));
    EXPECT_THROW(RegisterComClass("", [] { return TInterfacePtr(); }), EServerError);
    // Uses an id that is already registered, so the next line can show that the refusal did not
    // remove the earlier factory.
    EXPECT_THROW(RegisterComClass(id, nullptr), EServerError);
    EXPECT_TRUE(IsComClassRegistered(id)) << "a refused registration keeps the one in force";
}

}  // namespace
}  // namespace zeb::test
