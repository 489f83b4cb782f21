/*
 * Checks the ini classes and ReplaceIniValue on real files in a temporary folder. TIniFile puts a
 * change on disk at once and sees changes others make to the file, while TMemIniFile loads its
 * text, works in memory and writes in UpdateFile. Most checks therefore read back through a fresh
 * object or look at the raw bytes. They cover typed values, escaped line breaks, Windows-1252
 * input, failed writes that must leave the old file whole, and an edit of one value that keeps the
 * other bytes.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/zebTestSupport.h"

namespace zeb {

TEST(IniFiles, EveryValueTypeRoundTrips) {
    test::TTempDir tmp;
    const std::string path = tmp / "nfeConfig.ini";
    // The stored text stops at seconds, so a value with milliseconds would not read back equal.
    const TDateTime when = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    {
        TIniFile ini(path);
        ini.WriteString("NFE", "CaracteresRemoverAcentos", "áçÃº");
        ini.WriteString("NFE", "DiretorioLog", "C:\\zeb\\Log\\");
        ini.WriteString("NFE", "Vazio", "");
        ini.WriteInteger("NFE", "TimeOut", -30000);
        ini.WriteBool("NFE", "SalvarLogsEmDisco", true);
        ini.WriteBool("NFE", "ValidarEsquema", false);
        ini.WriteFloat("DANFE", "Margem", -0.125);
        ini.WriteDateTime("DANFE", "Atualizado", when);
    }
    // The exact layout counts: CRLF line ends, a blank line after a section, keys in the order
    // written, booleans as 1 and 0, and text in UTF-8.
    EXPECT_EQ(test::ReadFile(path),
              "[NFE]\r\nCaracteresRemoverAcentos=\xC3\xA1\xC3\xA7\xC3\x83\xC2\xBA\r\n"
              "DiretorioLog=C:\\zeb\\Log\\\r\nVazio=\r\nTimeOut=-30000\r\n"
              "SalvarLogsEmDisco=1\r\nValidarEsquema=0\r\n\r\n"
              "[DANFE]\r\nMargem=-0.125\r\nAtualizado=05/03/2024 14:07:09\r\n\r\n");

    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("NFE", "CaracteresRemoverAcentos", ""), "áçÃº");
    EXPECT_EQ(ini.ReadString("NFE", "DiretorioLog", ""), "C:\\zeb\\Log\\");
    // A key with nothing after the = exists, so the default is not used.
    EXPECT_EQ(ini.ReadString("NFE", "Vazio", "def"), "");
    EXPECT_EQ(ini.ReadString("NFE", "Ausente", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("NFE", "TimeOut", 0), -30000);
    EXPECT_TRUE(ini.ReadBool("NFE", "SalvarLogsEmDisco", false));
    EXPECT_FALSE(ini.ReadBool("NFE", "ValidarEsquema", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("DANFE", "Margem", 0), -0.125);
    EXPECT_EQ(ini.ReadDateTime("DANFE", "Atualizado", TDateTime()), when);
    // Section and key names match without regard to case.
    EXPECT_TRUE(ini.SectionExists("danfe"));
    EXPECT_FALSE(ini.SectionExists("MAIL"));
    EXPECT_TRUE(ini.ValueExists("nfe", "TIMEOUT"));
}

TEST(IniFiles, UnreadableTypedValuesGiveTheDefault) {
    // With an empty file name the object has no file behind it, and SetText supplies the content.
    TMemIniFile ini("");
    ini.SetText("[S]\r\nhex=0x1F\r\ndollar=$10\r\ntxt=abc\r\ntwo=2\r\ncomma=1,5\r\nbad=32/13/2024\r\n");
    // The number 7 is the default passed below, so it marks a value that could not be read.
    // Integers accept 0x and $ as hexadecimal ($10 is 16), but floats do not. Floats accept a
    // comma, so 1,5 is 1.5, while the integer reader falls back. The booleans follow the integer
    // reading: 31, 16 and 2 are true.
    struct Row { const char* key; int asInt; bool asBool; double asFloat; } rows[] = {
        {"hex", 31, true, 7}, {"dollar", 16, true, 7}, {"txt", 7, false, 7},
        {"two", 2, true, 2},  {"comma", 7, false, 1.5}, {"none", 7, false, 7},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ini.ReadInteger("S", r.key, 7), r.asInt) << r.key;
        EXPECT_EQ(ini.ReadBool("S", r.key, false), r.asBool) << r.key;
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", r.key, 7), r.asFloat) << r.key;
    }
    // There is no month 13, and a bad date gives the default instead of raising.
    EXPECT_EQ(ini.ReadDateTime("S", "bad", TDateTime(1.0)), TDateTime(1.0));
}

TEST(IniFiles, FileWrittenOnWindowsReadsCorrectly) {
    test::TTempDir tmp;
    const std::string path = tmp / "nfeConfig.ini";
    // The accented letters are single Windows-1252 bytes and not valid UTF-8. The literal is split
    // before 'car' because a hex escape would otherwise take the c and the a as further digits.
    test::WriteFile(path,
                    "; gerado pelo instalador\r\n[Nfe]\r\n  DiretorioLog = Log\\ \r\n"
                    "Cidade=S\xE3o Paulo\r\nRazao=A\xE7\xFA" "car\r\n\r\n[mail]\r\nPorta=587\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("NFE", "diretoriolog", ""), "Log\\");
    EXPECT_EQ(ini.ReadString("nfe", "CIDADE", ""), "São Paulo");
    EXPECT_EQ(ini.ReadString("NFE", "Razao", ""), "Açúcar");
    EXPECT_EQ(ini.ReadInteger("MAIL", "porta", 0), 587);

    // Writing a key in another case changes the existing line; the file becomes UTF-8
    // and keeps its comment.
    ini.WriteString("nfe", "CIDADE", "Rio de Janeiro");
    TStringList keys;
    ini.ReadSection("NFE", keys);
    // Cidade keeps its place and its spelling in the file although the write named it CIDADE.
    EXPECT_EQ(keys.Items(), (std::vector<std::string>{"DiretorioLog", "Cidade", "Razao"}));
    const std::string text = test::ReadFile(path);
    EXPECT_NE(text.find("; gerado pelo instalador\r\n"), std::string::npos);
    // This key was not written to, yet its letters change to UTF-8 because the whole text is saved
    // again.
    EXPECT_NE(text.find("Razao=A\xC3\xA7\xC3\xBA" "car\r\n"), std::string::npos);
    EXPECT_NE(text.find("Cidade=Rio de Janeiro\r\n"), std::string::npos);
}

TEST(IniFiles, LineBreaksInValuesNeverOpenNewKeys) {
    test::TTempDir tmp;
    const std::string path = tmp / "a.ini";
    // Stored raw, these would break the file or read back changed: breaks followed by what looks
    // like a key or section, a value that begins with the escape mark \~, a literal backslash-n
    // beside a real break, and a value that is nothing but a break.
    const std::string values[] = {
        "Linha 1\r\nUF=RJ\r\n[NFE]\r\nLinha 4",
        "so LF\nCNPJ=1",
        "\\~parece escapado",
        "barra\\n literal\r\nC:\\dir\\",
        "\r\n",
    };
    TIniFile ini(path);
    for (const auto& v : values) {
        ini.WriteString("MAIL", "Mensagem", v);
        // A second key after the value shows that the following line is still read as a line of
        // its own.
        ini.WriteString("MAIL", "Assunto", "fixo");
        TMemIniFile back(path);
        EXPECT_EQ(back.ReadString("MAIL", "Mensagem", ""), v);
        TStringList keys, sections;
        back.ReadSection("MAIL", keys);
        back.ReadSections(sections);
        EXPECT_EQ(keys.Items(), (std::vector<std::string>{"Mensagem", "Assunto"})) << v;
        EXPECT_EQ(sections.Items(), (std::vector<std::string>{"MAIL"})) << v;
    }
    // Names are not escaped as values are, so a break or a = in one raises.
    EXPECT_THROW(ini.WriteString("MAIL", "a\r\nb", "x"), EListError);
    EXPECT_THROW(ini.WriteString("MAIL", "a=b", "x"), EListError);
    EXPECT_THROW(ini.WriteString("MA\nIL", "a", "x"), EListError);
}

TEST(IniFiles, ReplacingOneValueKeepsEveryOtherByte) {
    test::TTempDir tmp;
    const std::string path = tmp / "cfg.ini";
    using namespace std::string_literals;
    // Windows-1252, mixed line ends, a NUL in a comment, a repeated section.
    const std::string before =
        "; c\xE7\x00\n[nfe]\r\nUF=SP\r\n  PinCode = velho \r\n[MAIL]\nSenha=x\n[NFE]\nCSRT=y"s;
    // The s suffix on the literal keeps the bytes after the NUL; a plain char pointer would end
    // there.
    test::WriteFile(path, before);
    ::chmod(path.c_str(), 0640);
    // The name is found in any case, but its indent and spelling stay. The blanks around the old
    // value go with it, so '  PinCode = velho ' becomes '  PinCode ='.
    EXPECT_TRUE(ReplaceIniValue(path, "NFE", "pincode", ""));
    EXPECT_EQ(test::ReadFile(path), StringReplace(before, "PinCode = velho ", "PinCode =", 0));
    // CSRT is in the second section called NFE, so the search must go on past the first. The last
    // line has no line end and must not gain one.
    EXPECT_TRUE(ReplaceIniValue(path, "NFE", "CSRT", "enc1:z"));
    EXPECT_EQ(test::ReadFile(path),
              "; c\xE7\x00\n[nfe]\r\nUF=SP\r\n  PinCode =\r\n[MAIL]\nSenha=x\n[NFE]\nCSRT=enc1:z"s);
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mode set before the edits must survive them, also if the file is replaced by a new one.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    const std::string now = test::ReadFile(path);
    EXPECT_FALSE(ReplaceIniValue(path, "NFE", "Senha", "w"));  // a key of another section
    EXPECT_FALSE(ReplaceIniValue(path, "DANFE", "UF", "w"));
    // A key that is not found returns false and leaves the file untouched.
    EXPECT_EQ(test::ReadFile(path), now);
    if (::geteuid() != 0) {  // root writes any file
        ::chmod(path.c_str(), 0400);
        // The folder is still writable, so renaming a new file over this one would work; the
        // read-only mode must be respected all the same.
        EXPECT_THROW(ReplaceIniValue(path, "NFE", "UF", "RJ"), EInOutError);
        EXPECT_EQ(test::ReadFile(path), now);
    }
}

TEST(IniFiles, FailedWriteLeavesThePreviousFileWhole) {
    test::TTempDir tmp;
    const std::string path = tmp / "nfeConfig.ini";
    TIniFile ini(path);
    ini.WriteString("NFE", "UF", "SP");
    const std::string before = test::ReadFile(path);

    // The write fails half-way: a file-size limit stops it (also for root).
    struct rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Passing the limit sends SIGXFSZ, which ends the process by default. When it is ignored, the
    // write returns an error instead.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays as it was, because an unprivileged process could not raise it again.
    // The 16 extra bytes let the write begin before it fails.
    struct rlimit lim = {before.size() + 16, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // A flag instead of EXPECT_THROW lets the limit and the handler be restored before any check
    // reports.
    bool raised = false;
    try {
        ini.WriteString("NFE", "Mensagem", std::string(10000, 'x'));
    } catch (const EInOutError&) {
        raised = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(test::ReadFile(path), before);
    // The object does not pretend the failed value was stored.
    EXPECT_EQ(ini.ReadString("NFE", "Mensagem", "none"), "none");

    if (::geteuid() != 0) {  // root writes into read-only folders
        ::chmod(tmp.Path().c_str(), 0555);
        // The file itself is writable here; the save fails because the folder accepts no new
        // entries.
        EXPECT_THROW(ini.WriteString("NFE", "UF", "RJ"), EInOutError);
        ::chmod(tmp.Path().c_str(), 0755);
        EXPECT_EQ(test::ReadFile(path), before);
    }

    TMemIniFile mem(tmp / "missing/x.ini");
    // This changes memory alone, so the missing folder does not show until UpdateFile.
    mem.WriteString("A", "b", "c");
    EXPECT_THROW(mem.UpdateFile(), EInOutError);
}

TEST(IniFiles, IniFileFollowsTheFileAndMemIniWaitsForUpdate) {
    test::TTempDir tmp;
    const std::string path = tmp / "servers.ini";
    TIniFile ini(path);
    // A file that does not exist reads as empty and raises nothing.
    EXPECT_EQ(ini.ReadString("SP", "NfeStatusServico", ""), "");
    test::WriteFile(path, "[SP]\r\nNfeStatusServico=https://127.0.0.1/ws\r\n");
    // The same object has already read once, so a copy kept from that read would give the empty
    // string here.
    EXPECT_EQ(ini.ReadString("sp", "nfestatusservico", ""), "https://127.0.0.1/ws");

    TMemIniFile mem(path);
    mem.EraseSection("sp");
    mem.WriteString("RJ", "X", "1");
    // The changes in mem have not reached the disk yet.
    EXPECT_EQ(ini.ReadString("SP", "NfeStatusServico", ""), "https://127.0.0.1/ws");
    mem.UpdateFile();
    EXPECT_EQ(ini.ReadString("SP", "NfeStatusServico", ""), "");
    EXPECT_EQ(ini.ReadInteger("RJ", "X", 0), 1);
    ini.DeleteKey("rj", "x");
    // Deleting the last key leaves its section header in place.
    EXPECT_EQ(test::ReadFile(path), "[RJ]\r\n\r\n");

    TMemIniFile noFile("");
    noFile.WriteString("NFE", "UF", "SP");
    noFile.UpdateFile();  // nothing to write to
    EXPECT_EQ(noFile.ReadString("NFE", "UF", ""), "SP");
}

// Sections with their key=value lines, as a reader of the file sees them.
std::vector<std::vector<std::string>> Conteudo(const TMemIniFile& ini) {
    std::vector<std::vector<std::string>> out;
    TStringList sections;
    ini.ReadSections(sections);
    for (const std::string& s : sections.Items()) {
        TStringList values;
        ini.ReadSectionValues(s, values);
        // The header is added first, so a section without keys still counts in the comparison.
        out.push_back({"[" + s + "]"});
        for (const std::string& v : values.Items()) out.back().push_back(v);
    }
    return out;
}

TEST(IniFiles, LoadSaveAndLoadAgainGiveTheSameSectionsKeysAndValues) {
    const std::string bom = "\xEF\xBB\xBF";
    // Built by count, since a literal holding just a NUL would convert to an empty string.
    const std::string nul(1, '\0');
    // The first texts put byte-order marks in unusual places: doubled, after blanks, after a NUL
    // or after other lines. The rest put the escape mark after blanks, inside a value, at its end
    // or twice. How such text is read is not asserted; saving and loading it again must not change
    // that reading.
    const std::string textos[] = {
        bom + "[S]\r\nk=v\r\n",
        bom + bom + "[S]\r\nk=v\r\n",
        " " + bom + "[S]\r\nk=v\r\n",
        "\t" + bom + "[S]\nk=v\n",
        nul + bom + "[S]\r\nk=v\r\n",
        "x\r\n" + bom + "[S]\r\nk=v\r\n",
        "\n" + bom + "[S]\nk=v",
        "[A]\r\n" + bom + "[S]\r\nk=v\r\n",
        "[S]\r\nk= \\~a\\nb\r\n",
        "[S]\r\nk=\\~ \\\\~a\\nb\r\n",
        "[S]\r\nk=\\~\t\\\\~C:\\\\\\\\dir\r\n",
        "[S]\nk=\\~ x\nj=\\~\\r\\n\n",
        "[S]\r\nk=\\~\r\nj=a\\~b\r\ni=ab\\~\r\nh=\\~\\~\r\n",
        "[S]\r\nk=\\~" + nul + "\\~x\r\n",
    };
    test::TTempDir tmp;
    for (const std::string& texto : textos) {
        SCOPED_TRACE(::testing::PrintToString(texto));
        test::WriteFile(tmp / "a.ini", texto);
        TMemIniFile lido(tmp / "a.ini");
        // With false the text loaded from a.ini stays in memory, and UpdateFile then saves it
        // under the new name.
        lido.Rename(tmp / "b.ini", false);
        lido.UpdateFile();
        const std::string salvo = test::ReadFile(tmp / "b.ini");
        EXPECT_FALSE(salvo.starts_with(bom)) << ::testing::PrintToString(salvo);
        EXPECT_EQ(Conteudo(TMemIniFile(tmp / "b.ini")), Conteudo(lido)) << ::testing::PrintToString(salvo);
    }
}

TEST(IniFiles, ValuesWithBlanksBeforeTheEscapeMarkReadBackAsWritten) {
    // In several of these the mark follows a space, a tab or a control byte, so a writer that
    // looks for it just at the first character would store them unprotected and they would read
    // back changed.
    const std::string values[] = {" \\~a\\nb", "\t\\~C:\\\\dir", " \\~", "\\~", "a\\~", " a\r\nb", " lead",
                                  std::string("\x01\\~x", 4)};
    test::TTempDir tmp;
    TIniFile ini(tmp / "a.ini");
    for (const std::string& v : values) {
        SCOPED_TRACE(::testing::PrintToString(v));
        ini.WriteString("S", "k", v);
        // No value equals the default '?', so a lost key cannot pass unnoticed.
        EXPECT_EQ(TMemIniFile(tmp / "a.ini").ReadString("S", "k", "?"), v);
    }
    // Values are still read trimmed: blanks after a value and around a plain one go.
    test::WriteFile(tmp / "b.ini", "[S]\r\nk=  a b \t\r\n");
    EXPECT_EQ(TMemIniFile(tmp / "b.ini").ReadString("S", "k", ""), "a b");
}

}  // namespace zeb
