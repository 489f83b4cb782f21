/*
 * Pins down how the in-memory data set behaves: the life of a pending record, the cursor, field
 * conversion and the links between master and detail. Define and AddRow fill a data set the way
 * callers do, and Column reads it back through the cursor, so it returns just the rows a link lets
 * through. The Stored calls reach the rows behind the link as well, which is how the tests tell a
 * hidden row from a lost one. The MasterDetail fixture links items to notes by nNF; the other
 * tests use a single data set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/recordset/zebDBClient.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {
namespace {

void Define(TClientDataSet& ds, const std::string& name, const std::vector<std::string>& fields) {
    ds.SetName(name);
    ds.FieldDefs().Clear();
    for (const auto& f : fields) ds.FieldDefs().Add(f, ftString, 255);
    ds.CreateDataSet();
}

// Fields not named keep what Append gave them. Most detail rows below rely on this: they name Item
// alone and take nNF from the master's current row.
void AddRow(TClientDataSet& ds, const std::vector<std::pair<std::string, std::string>>& values) {
    ds.Append();
    for (const auto& [name, value] : values) ds.FieldByName(name).SetAsString(value);
    ds.Post();
}

// Leaves the cursor at the end, so a caller must move it again before it reads or edits a current
// row.
std::vector<std::string> Column(TDataSet& ds, const std::string& field) {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field).AsString());
    return out;
}

// A note ("Dados") with its items linked by nNF, as the print data links them.
struct MasterDetail : ::testing::Test {
    TClientDataSet master, detail;
    TDataSource masterSource;

    void SetUp() override {
        Define(master, "Dados", {"nNF", "EmitNome"});
        Define(detail, "DadosItens", {"nNF", "Item"});
        masterSource.SetDataSet(&master);
        detail.SetMasterSource(&masterSource);
        detail.SetIndexFieldNames("nNF");
        detail.SetMasterFields("nNF");
    }
};

TEST_F(MasterDetail, EachMasterRowGetsItsOwnDetailsAndScrollingFollows) {
    AddRow(master, {{"nNF", "1"}});
    AddRow(detail, {{"Item", "1"}});
    AddRow(detail, {{"Item", "2"}});
    AddRow(master, {{"nNF", "2"}});
    AddRow(detail, {{"Item", "9"}});

    // The master stands on its last appended row, number 2. The one detail row shown carries that
    // number although the test never assigned it.
    EXPECT_EQ(Column(detail, "nNF"), (std::vector<std::string>{"2"}));
    master.First();
    EXPECT_EQ(Column(detail, "Item"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(detail.RecordCount(), 2);
    master.Next();
    EXPECT_EQ(Column(detail, "Item"), (std::vector<std::string>{"9"}));
    // Storage still holds three rows; the link only hides those of the other note.
    EXPECT_EQ(detail.StoredRecordCount(), 3);
}

// The master's row is not posted yet, but it already has a record id and a link value, and the
// detail must take both.
TEST_F(MasterDetail, DetailAppendedWhileMasterIsInsertedTakesLinkAndParent) {
    master.Append();
    master.FieldByName("nNF").SetAsString("77");
    AddRow(detail, {{"Item", "1"}});
    // Posting the detail must not post the master's pending row.
    EXPECT_EQ(master.State(), dsInsert);
    EXPECT_EQ(detail.FieldByName("nNF").AsString(), "77");
    EXPECT_EQ(detail.ParentRecordId(), master.RecordId());
    master.Post();
    EXPECT_EQ(Column(detail, "Item"), (std::vector<std::string>{"1"}));
}

// Two notes with the same number share the link value; each row still knows its parent.
TEST_F(MasterDetail, RowsRememberTheMasterRowTheyWereAppendedUnder) {
    AddRow(master, {{"nNF", "5"}, {"EmitNome", "A"}});
    uint64_t first = master.RecordId();
    AddRow(detail, {{"Item", "a1"}});
    AddRow(master, {{"nNF", "5"}, {"EmitNome", "B"}});
    uint64_t second = master.RecordId();
    AddRow(detail, {{"Item", "b1"}});

    ASSERT_NE(first, second);
    EXPECT_EQ(detail.RecordCount(), 2);  // the link uses the value alone
    std::vector<uint64_t> parents;
    // Storage order is append order here, so a1 must name the first note and b1 the second, even
    // though the link shows both rows under either.
    for (int i = 0; i < detail.StoredRecordCount(); ++i) parents.push_back(detail.StoredParentId(i));
    EXPECT_EQ(parents, (std::vector<uint64_t>{first, second}));
}

// Rows keep following their link value, in storage order, through every kind of change:
// insert before a row, edit of the link value, delete, append while the master is closed.
TEST_F(MasterDetail, DetailRowsFollowEditedLinkValuesInStorageOrder) {
    AddRow(master, {{"nNF", "1"}});
    AddRow(detail, {{"Item", "a"}});
    AddRow(detail, {{"Item", "b"}});
    AddRow(master, {{"nNF", "2"}});
    AddRow(detail, {{"Item", "c"}});
    // Record numbers start at 1. The call leaves the master on the row asked for, and some steps
    // below depend on that.
    auto shown = [&](int masterRow) {
        master.SetRecNo(masterRow);
        return Column(detail, "Item");
    };
    using Items = std::vector<std::string>;

    master.First();
    detail.First();
    // Insert places the new row before the current one, a, and takes nNF from note 1.
    detail.Insert();
    detail.FieldByName("Item").SetAsString("x");
    detail.Post();
    EXPECT_EQ(shown(1), (Items{"x", "a", "b"}));

    // The last listing left the cursor at the end, so the row to edit has to be found again.
    ASSERT_TRUE(detail.Locate("Item", {"b"}));
    detail.Edit();
    detail.FieldByName("nNF").SetAsString("2");
    detail.Post();
    // The master still stands on note 1: b left the list as soon as it was posted, and x and a
    // remain.
    EXPECT_EQ(detail.RecordCount(), 2);
    EXPECT_EQ(shown(2), (Items{"b", "c"}));  // b was stored before c

    EXPECT_EQ(shown(1), (Items{"x", "a"}));
    ASSERT_TRUE(detail.Locate("Item", {"a"}));
    detail.Delete();
    EXPECT_EQ(shown(1), (Items{"x"}));

    // A closed master no longer filters, so the rows of both notes show in storage order.
    master.Close();
    EXPECT_EQ(Column(detail, "Item"), (Items{"x", "b", "c"}));
    AddRow(detail, {{"nNF", "2"}, {"Item", "d"}});
    // No note has number 9, so e appears in neither list after the master is opened again.
    AddRow(detail, {{"nNF", "9"}, {"Item", "e"}});
    master.Open();
    EXPECT_EQ(shown(2), (Items{"b", "c", "d"}));
    EXPECT_EQ(shown(1), (Items{"x"}));

    detail.SetIndexFieldNames("Item");  // now the items link by their own value
    detail.SetMasterFields("nNF");
    // Item is now compared with the master's nNF; x, the first note's row, is not equal to 1, so
    // nothing shows.
    EXPECT_EQ(shown(1), Items{});
    detail.SetIndexFieldNames("nNF");
    // The master is on note 1 at this point, yet the rows of note 2 go too: emptying works on
    // storage and not on the visible rows.
    detail.EmptyDataSet();
    EXPECT_EQ(shown(2), Items{});
    // The listing before left the master on note 2, so f takes nNF 2 and shows under that note
    // alone.
    AddRow(detail, {{"Item", "f"}});
    EXPECT_EQ(shown(1), Items{});
    EXPECT_EQ(shown(2), (Items{"f"}));
}

TEST_F(MasterDetail, DestroyingTheMasterUnlinksTheDetail) {
    AddRow(master, {{"nNF", "1"}});
    AddRow(detail, {{"Item", "1"}});
    {
        TClientDataSet other;
        Define(other, "x", {"nNF"});
        AddRow(other, {{"nNF", "2"}});
        masterSource.SetDataSet(&other);
        // The new master's number is 2 and the stored item has 1, so no row matches.
        EXPECT_EQ(detail.RecordCount(), 0);
    }
    // The data set was destroyed at the end of the block, and the source must have let go of it
    // instead of keeping a dangling pointer.
    EXPECT_EQ(masterSource.DataSet(), nullptr);
    EXPECT_EQ(detail.RecordCount(), 1);  // no master: every row shows
    masterSource.SetDataSet(&master);
    // A name that is not a field of the detail is refused when it is set, not at the next scroll.
    EXPECT_THROW(detail.SetIndexFieldNames("nItem"), EDatabaseError);
}

// Values can change only between Edit or Append and the matching Post or Cancel. A refused
// assignment leaves both the value and the Modified flag alone.
TEST(ClientDataSet, AssignmentInBrowseStateRaisesAndChangesNothing) {
    TClientDataSet ds;
    Define(ds, "B", {"verProc"});
    AddRow(ds, {{"verProc", "1.0"}});
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_THROW(ds.FieldByName("verProc").SetAsString("2.0"), EDatabaseError);
    EXPECT_THROW(ds.FieldByName("verProc").Clear(), EDatabaseError);
    EXPECT_EQ(ds.FieldByName("verProc").AsString(), "1.0");
    EXPECT_FALSE(ds.Modified());
}

TEST(ClientDataSet, AppendSettlesThePendingRecord) {
    TClientDataSet ds;
    Define(ds, "DUP", {"handle", "nDup"});
    ds.Append();                // nothing assigned: discarded by the next Append
    ds.Append();
    ds.FieldByName("nDup").SetAsString("001");
    ds.Append();                // assigned: posted
    EXPECT_EQ(ds.StoredRecordCount(), 1);
    EXPECT_EQ(ds.StoredValue(0, 1), "001");

    int handle = 0;
    // The hook runs inside Append and its assignment counts as a change, so a row it has touched
    // is posted by the next Append instead of being dropped.
    ds.AfterInsert = [&](TDataSet& d) { d.FieldByName("handle").SetAsInteger(++handle); };
    ds.Append();                // the pending empty row goes; this one is modified by the hook
    EXPECT_TRUE(ds.Modified());
    ds.Append();
    // The row with handle 1 was posted, which makes two. The new row with handle 2 is pending and
    // is removed by Cancel.
    EXPECT_EQ(ds.StoredRecordCount(), 2);
    ds.Cancel();
    EXPECT_EQ(ds.StoredRecordCount(), 2);
    // The first row was stored before the hook existed, so its handle is null and reads as empty
    // text.
    EXPECT_EQ(Column(ds, "handle"), (std::vector<std::string>{"", "1"}));
}

// An exception from BeforePost stops the record before it is stored and keeps the insert state, so
// the caller can correct the field and post again.
TEST(ClientDataSet, BeforePostCanVetoAndTheRecordStaysPending) {
    TClientDataSet ds;
    Define(ds, "E", {"xNome"});
    ds.BeforePost = [](TDataSet& d) {
        if (Trim(d.FieldByName("xNome").AsString()).empty()) throw EDatabaseError("xNome required");
    };
    ds.Append();
    ds.FieldByName("xNome").SetAsString("  ");
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.StoredRecordCount(), 0);
    ds.FieldByName("xNome").SetAsString("Fulano");
    ds.Post();
    EXPECT_EQ(ds.StoredRecordCount(), 1);

    ds.Edit();
    ds.FieldByName("xNome").SetAsString("Outro");
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("xNome").AsString(), "Fulano");
}

// Assigning an empty text to a string field makes it null, so a required field that was filled and
// then emptied fails at Post.
TEST(ClientDataSet, RequiredFieldMustHaveAValueAtPost) {
    TClientDataSet ds;
    ds.FieldDefs().Add("CNPJ", ftString, 14, true);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("CNPJ").SetAsString("x");
    ds.FieldByName("CNPJ").SetAsString("");
    EXPECT_TRUE(ds.FieldByName("CNPJ").IsNull());
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsInsert);
}

// Size counts characters, not bytes: the six accented letters take 12 bytes in UTF-8, and a size
// of 5 keeps five letters, or 10 bytes. A blob ignores its size.
TEST(ClientDataSet, FieldsCutToSizeInCharactersFindIgnoringCaseAndNotify) {
    TClientDataSet ds;
    ds.FieldDefs().Add("CPFCNPJDest", ftString, 5);
    ds.FieldDefs().Add("ObsContribuinte", ftBlob, 3);
    ds.FieldDefs().Add("Qtd", ftInteger);
    ds.CreateDataSet();
    std::vector<std::string> seen;
    TField& cpf = *ds.FindField("cpfcnpjdest");
    cpf.OnChange = [&](TField& f) { seen.push_back(f.AsString()); };
    EXPECT_EQ(ds.FindField("nope"), nullptr);
    EXPECT_THROW(ds.FieldByName("nope"), EDatabaseError);

    ds.Append();
    cpf.SetAsString("ÁÉÍÓÚÇ");
    ds.FieldByName("OBSCONTRIBUINTE").SetAsString("blob text is never cut");
    EXPECT_EQ(cpf.AsString(), "ÁÉÍÓÚ");
    // The handler is called once and already sees the shortened value.
    EXPECT_EQ(seen, (std::vector<std::string>{"ÁÉÍÓÚ"}));
    EXPECT_EQ(ds.FieldByName("ObsContribuinte").AsString(), "blob text is never cut");
    cpf.SetKeepWhole(true);  // the size stays as metadata
    cpf.SetAsString("ÁÉÍÓÚÇ");
    EXPECT_EQ(cpf.AsString(), "ÁÉÍÓÚÇ");
    EXPECT_EQ(cpf.Size(), 5);

    TField& qtd = ds.FieldByName("Qtd");
    qtd.SetAsString("12");
    // A failed conversion must leave the old value, 12, in place.
    EXPECT_THROW(qtd.SetAsString("doze"), EConversionError);
    EXPECT_EQ(qtd.AsInteger(), 12);
    qtd.Clear();
    EXPECT_TRUE(qtd.IsNull());
    // Null reads as 0, so only IsNull tells it from a stored zero.
    EXPECT_EQ(qtd.AsInteger(), 0);
}

TEST(ClientDataSet, CloseOpenResetsCursorAndEmptyRemovesRows) {
    TClientDataSet ds;
    Define(ds, "vol", {"nVol"});
    for (const char* v : {"a", "b", "c"}) AddRow(ds, {{"nVol", v}});
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_THROW(ds.Next(), EDatabaseError);
    ds.Open();
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    // The option applies to the value, as the failing search without it shows; the field name
    // matches in either case both times.
    EXPECT_TRUE(ds.Locate("NVOL", {"C"}, loCaseInsensitive));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_FALSE(ds.Locate("nVol", {"C"}));
    // The failed search left the cursor on the third row, so one step back reaches b, and that is
    // the row deleted.
    ds.Prior();
    ds.Delete();
    EXPECT_EQ(Column(ds, "nVol"), (std::vector<std::string>{"a", "c"}));

    ds.Append();
    ds.FieldByName("nVol").SetAsString("pending");
    // Must also discard the pending record, not post it into the emptied set.
    ds.EmptyDataSet();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.Eof() && ds.Bof());
}

}  // namespace
}  // namespace zeb
