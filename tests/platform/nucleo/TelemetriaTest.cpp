/*
 * Checks that each event becomes one JSON line in a file named after the day, and that an unusable
 * folder costs only a false result. A fixed clock makes the file name and time stamps predictable.
 */
#include <gtest/gtest.h>

#include "platform/nucleo/zebTelemetria.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "support/zebTestSupport.h"

namespace zeb {
namespace {

TEST(Telemetria, EventsLandAsJsonLinesInTheFolderGiven) {
    test::TTempDir dir;
    SetClock([] { return EncodeDateTime(2024, 3, 5, 14, 7, 9, 42); });
    TzebTelemetria* t = GetTelemetria();
    EXPECT_EQ(GetTelemetria(), t);
    // Backslashes in the folder must lead to the same file that is read below with forward
    // slashes.
    std::string folder = dir / "Log\\diagnosticmode\\nfe\\";
    EXPECT_TRUE(t->Evento(folder, "12345678000195", "NFE", "EnviarNF", "4.0.1"));
    // The quotes and the line break must be escaped, or the event would spill over two lines; the
    // empty cnpj is still written.
    EXPECT_TRUE(t->Evento(folder, "", "NFE", "Inutilizar\"NF\".EzebNFeException\n", "4.0.1"));
    SetClock(nullptr);

    std::string text = test::ReadFile(dir / "Log/diagnosticmode/nfe/telemetria-20240305.jsonl");
    EXPECT_EQ(text,
              "{\"time\":\"2024-03-05T14:07:09.042\",\"pid\":" + std::to_string(GetCurrentProcessId()) +
                  ",\"thread\":" + std::to_string(GetCurrentThreadId()) +
                  ",\"product\":\"NFE\",\"action\":\"EnviarNF\",\"version\":\"4.0.1\",\"cnpj\":\"12345678000195\"}\n"
                  "{\"time\":\"2024-03-05T14:07:09.042\",\"pid\":" + std::to_string(GetCurrentProcessId()) +
                  ",\"thread\":" + std::to_string(GetCurrentThreadId()) +
                  ",\"product\":\"NFE\",\"action\":\"Inutilizar\\\"NF\\\".EzebNFeException\\u000A\","
                  "\"version\":\"4.0.1\",\"cnpj\":\"\"}\n");
    // The instance behind t is given up here, and the next call must supply one again.
    FreeTelemetria();
    EXPECT_NE(GetTelemetria(), nullptr);
}

TEST(Telemetria, AnUnwritableFolderCostsNoException) {
    test::TTempDir dir;
    // A regular file stands where a folder is needed, so no folder can be created below it.
    test::WriteFile(dir / "file", "x");
    TzebTelemetria* t = GetTelemetria();
    bool written = true;
    EXPECT_NO_THROW(written = t->Evento(dir / "file/sub/", "1", "NFE", "Ping", "1"));
    EXPECT_FALSE(written);
    EXPECT_FALSE(t->Evento("  ", "1", "NFE", "Ping", "1"));
}

}  // namespace
}  // namespace zeb
