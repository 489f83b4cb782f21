/*
 * Checks the XML packet that carries a list of linked data sets from one place to another.
 * PrintData builds three data sets joined by links and fills them with awkward text; the
 * round-trip test writes them to a packet, reads it back and compares field definitions, stored
 * rows, parents and links. Rows turns a data set into plain values so that two sets can be
 * compared with one equality. The remaining tests feed the writer entries it cannot serialize and
 * the reader malformed packets, and both must answer with EDataPacketError.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nucleo/zebSerializer2.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {
namespace {

// One stored row in comparable form. The defaulted equality covers Id and Parent as well as the
// texts, so a row with the right values under the wrong parent still counts as a difference.
struct TRow {
    uint64_t Id, Parent;
    std::vector<std::string> Values;  // "<null>" for null
    bool operator==(const TRow&) const = default;
};

// Reads by storage index instead of moving the cursor, so the result does not depend on which
// master row is current, and the cursor stays where it was.
std::vector<TRow> Rows(const TDataSet& ds) {
    std::vector<TRow> rows;
    for (int r = 0; r < ds.StoredRecordCount(); ++r) {
        TRow row{ds.StoredRecordId(r), ds.StoredParentId(r), {}};
        for (int f = 0; f < ds.FieldCount(); ++f) {
            const auto& v = ds.StoredValue(r, f);
            // Null gets a text of its own, so a null that comes back as an empty string, or the
            // reverse, makes the rows differ.
            row.Values.push_back(v ? *v : "<null>");
        }
        rows.push_back(row);
    }
    return rows;
}

// The field definitions must be complete before CreateDataSet, which builds the fields from them.
void Define(TzebDataSet& ds, const std::string& name, const std::vector<std::string>& fields) {
    ds.SetName(name);
    for (const auto& f : fields) ds.FieldDefs().Add(f, ftString, 255);
    ds.CreateDataSet();
}

// Notes, their items by nNF and the items' lots by Item, as the print data links them; the
// two notes share a number, so only the parents tell their rows apart.
struct PrintData {
    // Declared before the sources, so the sources that point at these data sets are destroyed
    // first.
    TzebDataSet notes, items, lots;
    TDataSource notesSource, itemsSource, lotsSource;

    PrintData() {
        notes.SetName("Dados");
        notes.FieldDefs().Add("nNF", ftString, 255);
        // The blob field is why the notes are defined by hand: Define makes string fields only.
        notes.FieldDefs().Add("ObsContribuinte", ftBlob, 8000);
        notes.CreateDataSet();
        Define(items, "DadosItens", {"nNF", "Item", "ItemDescricao"});
        Define(lots, "DadosLotesRastreabilidade", {"Item", "nLote"});
        notesSource.SetDataSet(&notes);
        itemsSource.SetDataSet(&items);
        lotsSource.SetDataSet(&lots);
        // The links are in place before the first row, because Note never assigns nNF to an item
        // or Item to a lot; those values come from the link at Append.
        Link(items, notesSource, "nNF");
        Link(lots, itemsSource, "Item");
        // Text that a careless writer would damage: line breaks, markup characters, quotes, a tab,
        // and the control character 1, which XML 1.0 cannot hold. The second item name contains
        // the bytes E7 FA, which are not valid UTF-8; its literal is split so that the hex escape
        // does not swallow the letters after it.
        Note("1", "linha 1\r\nlinha 2 <b> & \"aspas\"\t\x01 fim", {"Caf\xc3\xa9", "A\xe7\xfa" "car"});
        // Repeats number 1 with an empty text, and an item name starting with the characters that
        // end a CDATA section.
        Note("1", "", {"]]> x"});
    }
    // The index field belongs to the detail and the master field to the master; here both have the
    // same name.
    static void Link(TzebDataSet& detail, TDataSource& master, const std::string& field) {
        detail.SetMasterSource(&master);
        detail.SetIndexFieldNames(field);
        detail.SetMasterFields(field);
    }
    // Each master row is still pending while its details are appended, so the details take their
    // link value and parent from a row not yet posted. That is why nNF is set before the items are
    // appended and Item before the lot, and why posting runs from the lot outwards to the note.
    void Note(const std::string& nNF, const std::string& obs, const std::vector<std::string>& names) {
        notes.Append();
        notes.FieldByName("nNF").SetAsString(nNF);
        notes.FieldByName("ObsContribuinte").SetAsString(obs);
        for (const auto& name : names) {
            items.Append();
            items.FieldByName("Item").SetAsString(IntToStr(items.RecordCount() + 1));
            items.FieldByName("ItemDescricao").SetAsString(name);
            lots.Append();
            lots.FieldByName("nLote").SetAsString("L-" + name);
            lots.Post();
            items.Post();
        }
        notes.Post();
    }
};

TEST(Serializer, RoundTripKeepsRowsParentsOrderAndLinks) {
    PrintData data;
    std::vector<TDataSource*> list{&data.notesSource, &data.itemsSource, &data.lotsSource};
    std::string packet = SerializeTDataSourceList(list);
    // Must hold although one item name contains bytes that are not UTF-8.
    ASSERT_TRUE(IsValidUtf8(packet));

    TDataSourcePacket back = DeserializeTDataSourceList(packet);
    ASSERT_EQ(back.DataSets.size(), 3u);
    const TDataSet* original[] = {&data.notes, &data.items, &data.lots};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(original[i]->Name());
        const TDataSet& read = *back.DataSets[i];
        EXPECT_EQ(read.Name(), original[i]->Name());
        ASSERT_EQ(read.FieldCount(), original[i]->FieldCount());
        for (int f = 0; f < read.FieldCount(); ++f) {
            EXPECT_EQ(read.Fields(f).FieldName(), original[i]->Fields(f).FieldName());
            EXPECT_EQ(read.Fields(f).DataType(), original[i]->Fields(f).DataType());
            EXPECT_EQ(read.Fields(f).Size(), original[i]->Fields(f).Size());
        }
        EXPECT_EQ(Rows(read), Rows(*original[i]));
        // The list order is kept: source i must point at data set i of the packet, not at the
        // original one.
        EXPECT_EQ(back.DataSources[i]->DataSet(), &read);
    }
    EXPECT_EQ(back.DataSets[2]->LinkSource(), back.DataSources[1].get());
    EXPECT_EQ(back.DataSets[2]->LinkKeyFields(), "Item");

    // The links work again: the second note's item follows its note.
    TzebDataSet& notes = *back.DataSets[0];
    TzebDataSet& items = *back.DataSets[1];
    // Moves to the second note, so the count and the loop below run against its link value and its
    // record id.
    notes.Last();
    EXPECT_EQ(items.RecordCount(), 3);  // both notes have nNF 1
    int own = 0;
    // The link shows three items, two appended under the first note and one under the second; only
    // the parent id separates them, which leaves 1.
    for (items.First(); !items.Eof(); items.Next()) own += items.ParentRecordId() == notes.RecordId();
    EXPECT_EQ(own, 1);
    // Writing the copy again must give the same bytes, although its cursors have moved since it
    // was read.
    EXPECT_EQ(SerializeTDataSourceList({back.DataSources[0].get(), back.DataSources[1].get(),
                                        back.DataSources[2].get()}),
              packet);
}

// Both a source with no data set and a null pointer are refused; neither is skipped without
// notice.
TEST(Serializer, ListEntriesWithoutDatasetAreRefused) {
    TDataSource empty;
    EXPECT_THROW(SerializeTDataSourceList({&empty}), EDataPacketError);
    EXPECT_THROW(SerializeTDataSourceList({nullptr}), EDataPacketError);
}

TEST(Serializer, BadPacketsRaiseTheirOwnError) {
    const std::string head = "<?xml version=\"1.0\"?>";
    // A valid definition of one string field, shared by several cases so that the mistake lies
    // elsewhere in the packet.
    const std::string fields = "<fields><field name=\"a\" type=\"string\" size=\"2\" required=\"0\" "
                               "visible=\"1\" label=\"a\"/></fields>";
    struct TCase {
        const char* What;
        std::string Packet;
    } cases[] = {
        {"not XML", "<datapacket version=\"1\">"},
        {"entity declaration",
         head + "<!DOCTYPE d [<!ENTITY x \"boom\">]><datapacket version=\"1\">&x;</datapacket>"},
        {"external DTD", head + "<!DOCTYPE d SYSTEM \"http://127.0.0.1:1/d.dtd\"><datapacket version=\"1\"/>"},
        {"other root", "<packet version=\"1\"/>"},
        {"other version", "<datapacket version=\"2\"/>"},
        {"unknown type",
         "<datapacket version=\"1\"><dataset name=\"d\"><fields><field name=\"a\" type=\"money\" size=\"0\" "
         "required=\"0\" visible=\"1\" label=\"a\"/></fields></dataset></datapacket>"},
        {"no fields", "<datapacket version=\"1\"><dataset name=\"d\"><rows/></dataset></datapacket>"},
        {"value count",
         "<datapacket version=\"1\"><dataset name=\"d\">" + fields +
             "<rows><row id=\"1\" parent=\"0\"><v>x</v><v>y</v></row></rows></dataset></datapacket>"},
        {"duplicate id",
         "<datapacket version=\"1\"><dataset name=\"d\">" + fields +
             "<rows><row id=\"1\" parent=\"0\"><n/></row><row id=\"1\" parent=\"0\"><n/></row></rows>"
             "</dataset></datapacket>"},
        {"bad hex",
         "<datapacket version=\"1\"><dataset name=\"d\">" + fields +
             "<rows><row id=\"1\" parent=\"0\"><v enc=\"hex\">zz</v></row></rows></dataset></datapacket>"},
        {"link outside",
         "<datapacket version=\"1\"><dataset name=\"d\"><link master=\"4\" masterfields=\"a\" "
         "indexfields=\"a\"/>" + fields + "</dataset></datapacket>"},
        {"self link",
         "<datapacket version=\"1\"><dataset name=\"d\"><link master=\"0\" masterfields=\"a\" "
         "indexfields=\"a\"/>" + fields + "</dataset></datapacket>"},
    };
    // Another exception type fails the case, and What names it in the output. "value count" gives
    // two values for one field, "link outside" names master 4 in a list of one, and "self link"
    // makes data set 0 its own master.
    for (const auto& c : cases) EXPECT_THROW(DeserializeTDataSourceList(c.Packet), EDataPacketError) << c.What;
}

}  // namespace
}  // namespace zeb
