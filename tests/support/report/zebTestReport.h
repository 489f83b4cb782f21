#pragma once
// A report of the tests' own: the layout "TesteRelatorio" (logo, title, page count, the
// first note's key as a barcode with its digits, each note with its own items, a rotated
// stamp, "CONTINUAÇÃO" from the second page on), its data as the print components pass it
// (two linked datasets through SerializeTDataSourceList) and its model file. The layout
// "TesteFalha" is the same report failing while it plans its second page.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/velkor/VelkorReportPrint.h"

namespace zeb {
class IPrintSettings;
}

namespace zeb::test {

struct TTestNote {
    std::string nNF;
    std::string Emitente;
    std::string Chave;  // 44 digits
    std::vector<std::string> Itens;
};

// Registers both layouts (again, if a test removed them).
void RegisterTestReportLayouts();

// The packet of the notes: "Notas" (nNF, Emitente, Chave) and its detail "Itens" (nNF,
// Descricao) linked by nNF.
std::string TestReportPacket(const std::vector<TTestNote>& notes);
// An empty packet of the same two datasets.
std::string EmptyTestReportPacket();

// Writes a model file naming layout, with more lines after the section's keys.
std::string WriteTestModel(const std::string& path, const std::string& layout = "TesteRelatorio",
                           const std::string& more = "");
// Writes a PNG of w x h pixels (a colour gradient).
void WriteTestPng(const std::string& path, int w, int h);

// Fills the print settings as the print component does: the test model (A4, title "NOTA
// FISCAL Eletrônica") and a logo made in folder unless model names another, the packet,
// the target, format 1, one copy.
void FillTestPrintSettings(IPrintSettings& print, const std::string& folder, const std::string& packet,
                           const std::string& target, const std::string& model = "");
// Two notes that share a number, 70 and 40 items, the third of the first kTestProduct:
// three A4 pages of the test layout.
std::vector<TTestNote> ThreePageNotes();
inline constexpr char kTestProduct[] = "Parafuso <M8> & porca \"inox\"";

// Items enough for pages pages of the test layout.
std::vector<TTestNote> TestNotesForPages(int pages);

// The EServerError message of a call ("no error" when it returns).
std::string ServerErrorOf(const std::function<void()>& call);

// A print sink that keeps each job and its bytes; forwards to another sink when given one.
class TRecordingSink : public velkor::IPrintSink {
public:
    explicit TRecordingSink(std::shared_ptr<velkor::IPrintSink> next = nullptr) : fNext(std::move(next)) {}
    void Print(const velkor::TPrintJob& job, const velkor::TReportProducer& produce) override;
    std::vector<std::pair<velkor::TPrintJob, std::string>> Jobs;

private:
    std::shared_ptr<velkor::IPrintSink> fNext;
};

inline constexpr char kTestKey[] = "35240112345678000195550010000001231000001238";

}  // namespace zeb::test
