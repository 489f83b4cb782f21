// The additional information of a note: the text composed from its free texts, contributor
// notes, duplicates, volumes and tax messages, split into the first-page box and its
// continuation.
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"
#include "printing/zebNFeDanfe_internal.h"

namespace zeb {

namespace {

// The placeholder takes the whole leftover text. SeparaObservacoes applies this heading just when
// something is left over, so a note that fits the first box keeps an empty continuation.
const char kContinuacao[] = "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES\r\n%s";
// GetDadosAdicionais writes this heading and the automatic wrapping later searches for it
// literally, so both must keep using the same constant.
const char kFisco[] = "Observações destinadas ao Fisco:";

// Tag is both the element read under the total group and the name of the output field. Mensagem
// holds one placeholder, for the formatted amount.
struct TPartilha {
    const char* Tag;
    const char* Mensagem;
};
// In the order the messages are composed.
const TPartilha kPartilha[] = {
    {"vFCPUFDest", "\r\nTotal do ICMS relativo Fundo de Combate à Pobreza para a UF do destinatário: %s"},
    {"vICMSUFDest", "\r\nTotal do ICMS interestadual para a UF do destinatário: %s"},
    {"vICMSUFRemet", "\r\nTotal do ICMS interestadual para a UF do remetente: %s"}};

struct TDe2 {
    const char* Tag;
    const char* Rotulo;
};

// Lines at every CR LF, CR or LF.
std::vector<std::string> Linhas(const std::string& aTexto) {
    // Breaks in the middle give empty lines, but a break at the very end adds none:
    // "a\r\n\r\nb\r\n" gives "a", "" and "b".
    std::vector<std::string> r;
    std::string atual;
    for (size_t i = 0; i < aTexto.size(); ++i) {
        const char c = aTexto[i];
        if (c != '\r' && c != '\n') {
            atual += c;
            continue;
        }
        // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add
        // an empty line.
        if (c == '\r' && i + 1 < aTexto.size() && aTexto[i + 1] == '\n') ++i;
        r.push_back(atual);
        atual.clear();
    }
    if (!atual.empty()) r.push_back(atual);
    return r;
}

// aDe is the zero-based index of the first line taken; an index past the end gives an empty text.
// The last line also gets its CR LF, which callers that measure the result count in.
std::string ComQuebras(const std::vector<std::string>& aLinhas, size_t aDe = 0) {
    std::string r;
    for (size_t i = aDe; i < aLinhas.size(); ++i) r += aLinhas[i] + "\r\n";
    return r;
}

}  // namespace

namespace danfe {

// Picks the parts by one-based position without checking that they are digits: "2024-03-15" gives
// "15/03/2024", and whatever follows the tenth character is ignored. A shorter or empty date gives
// the bare separators.
std::string DataPorPosicao(const std::string& aData) {
    if (Length(aData) < 10) return "//";
    return Copy(aData, 9, 2) + "/" + Copy(aData, 6, 2) + "/" + Copy(aData, 1, 4);
}

}  // namespace danfe

// Composes one text from the optional parts, then splits it between the first-page field and the
// continuation field. The data set of volumes and the nNF field must be filled before, as the
// helpers read them.
void TzebNFeDanfeDados::GetDadosAdicionais() {
    std::string partilha;
    for (const TPartilha& p : kPartilha) {
        const std::string v = GetValueTagFilho("total", p.Tag, fXmlNF);
        // The field is written for each tag, even when the total is missing; just the message
        // depends on the option and on the amount.
        Campo(p.Tag, VirgulaDecimal(v));
        if (MensagemPartilhaAutomatica() && !v.empty() && v != "0.00")
            partilha += Format(p.Mensagem, {VirgulaDecimal(v)});
    }
    const std::string a = GetValueTagTratado("infAdic", fXmlNF, true);
    std::string fisco = GetValueTag("infAdFisco", a);
    // This call also fills fields and appends rows to the obsCont data set, so it is needed even
    // when its text comes back empty, and a second call for the same note would repeat the rows.
    std::string obs = ObservacoesDoContribuinte();
    TratarCDATA(fisco);
    TratarCDATA(obs);
    const std::string dup =
        ImprimirDuplicata() && !GetValueTag("nDup", fXmlNF).empty() ? ListaDeDuplicatas() : "";
    const std::string fcp = MensagemFCP() ? TotaisFCP() : "";
    const std::string exonerado = MensagemIcmsDesonerado() ? IcmsDesonerado() : "";
    if (!fisco.empty()) fisco = "\r\n" + std::string(kFisco) + "\r\n" + fisco;
    // The order decides what stays on the first page: the split fills the box from the start of
    // the text, so volumes and duplicates come first and the tax messages at the end are the first
    // to move to the continuation.
    const std::string texto = ListaDeVolumes() + dup + GetValueTag("infCpl", a) + fisco + partilha +
                              obs + fcp + exonerado + TextoMonofasico();
    std::string primeira, resto;
    SeparaObservacoes(texto, primeira, resto, InfCplMaxRow(), InfCplMaxCol());
    TratarCDATA(primeira);
    TratarCDATA(resto);
    Campo("ObsContribuinte", primeira);
    Campo("ContinuaObsContribuinte", resto);
}

// The returned text depends on ImprimirObsCont, while the data set rows and the two single fields
// are filled regardless of it.
std::string TzebNFeDanfeDados::ObservacoesDoContribuinte() {
    // Selected from the group as the note carries it, entities intact: free text holding
    // markup characters cannot break the selection. Each text is then unescaped once.
    std::string infAdic = "<infAdic>" + GetValueTag("infAdic", fXmlNF) + "</infAdic>";
    // A character reference survives XML parsing as a real CR, where a literal one would be
    // normalised to LF. An empty delimiter is skipped, as there is nothing to search for.
    if (!LineDelimiter().empty()) infAdic = ReplaceAll(infAdic, LineDelimiter(), "&#xD;");
    TStringList nos;
    GetGovUtils().XPathSelectNodes(infAdic, "//*[local-name()=\"obsCont\"]", nos, kNFeNamespaceDecl, false);
    std::string linhas;
    int n = 0;
    for (int i = 0; i < nos.Count(); ++i) {
        const std::string xCampo = TzebNFeXmlUtils::GetXMLAttribute(nos[i], "obsCont", "xCampo", DiretorioLogErro());
        const std::string xTexto = TagTexto("xTexto", nos[i]);
        if (ImprimirObsCont()) {
            linhas += xCampo + ": " + xTexto + "\r\n";
            ++n;
        }
        // IdentCampo and ContCampo have room for one note, so they take the first; without any
        // obsCont they are left untouched here.
        if (i == 0) {
            Campo("IdentCampo", xCampo);
            Campo("ContCampo", xTexto);
        }
        fDataSetObsCont->Append();
        fDataSetObsCont->FieldByName("nNF").SetAsString(Campo("nNF"));
        fDataSetObsCont->FieldByName("xCampo").SetAsString(xCampo);
        fDataSetObsCont->FieldByName("xTexto").SetAsString(xTexto);
        fDataSetObsCont->Post();
    }
    // Puts one blank in front for each listed note, so two notes start with two blanks. They count
    // towards the width when lines are cut by column, and vanish when the text is wrapped by
    // words.
    return std::string(n, ' ') + linhas;
}

// Writes one line for each dup in document order. An instalment without a due date still gets its
// line, with "//" in place of the date.
std::string TzebNFeDanfeDados::ListaDeDuplicatas() {
    TStringList nos;
    GetGovUtils().XPathSelectNodes(fXmlNF, "//*[local-name()=\"dup\"]", nos, "", false);
    std::string r;
    for (int i = 0; i < nos.Count(); ++i)
        r += Format("Parcela Num.: %s, Venc.: %s, Valor: %s\r\n",
                    {TagTexto("nDup", nos[i]), danfe::DataPorPosicao(GetValueTag("dVenc", nos[i])),
                     VirgulaDecimal(GetValueTag("vDup", nos[i]))});
    return r;
}

// A list is made from two volumes up; with fewer the result is empty. The loop moves the cursor of
// the shared data set and leaves it at the end.
std::string TzebNFeDanfeDados::ListaDeVolumes() {
    TzebDataSet& vol = *fDataSetVolume;
    if (!ImprimirVolume() || vol.RecordCount() < 2) return "";
    std::string r;
    for (vol.First(); !vol.Eof(); vol.Next()) {
        std::vector<std::string> v;
        for (const char* c : {"VolEspecie", "VolMarca", "VolNumeracao", "VolQuantidade", "VolPesoLiquido"})
            v.push_back(vol.FieldByName(c).AsString());
        // A volume with all five fields empty gives no line, so the list can be shorter than the
        // record count.
        if (Join(v, "").empty()) continue;
        r += Format("Esp.: %s Marca: %s Num.: %s Qtd.: %s P.Liq.: %s\r\n", {v[0], v[1], v[2], v[3], v[4]});
    }
    return r;
}

// The result opens with a line break even when no amount is above zero, which separates the totals
// from the text before them.
std::string TzebNFeDanfeDados::TotaisFCP() {
    const std::string total = GetValueTagTratado("total", fXmlNF, false);
    std::string r = "\r\n";
    for (const TDe2& d : {TDe2{"vFCP", "Total FCP R$:"}, {"vFCPST", "Total FCP ST R$:"},
                          {"vFCPSTRet", "Total FCP ST Retido Ant. R$:"}}) {
        const std::string v = GetValueTag(d.Tag, total);
        if (danfe::AcimaDeZero(v)) r += std::string(d.Rotulo) + VirgulaDecimal(v) + "\r\n";
    }
    return r;
}

std::string TzebNFeDanfeDados::IcmsDesonerado() {
    const std::string v = VirgulaDecimal(GetValueTag("vICMSDeson", GetValueTagTratado("ICMSTot", fXmlNF, true)));
    TDecimal d;
    // Without separators the sign can be tested whatever the formatting: "1.234,56" becomes
    // "123456" and "0,00" becomes "000". Text that cannot be read as a number gives no message.
    const std::string digitos = ReplaceAll(ReplaceAll(v, ".", ""), ",", "");
    return danfe::LerDecimal(digitos, false, d) && d.Sign() > 0 ? " Valor do ICMS Desonerado: " + v : "";
}

// Bases and amounts come from the totals of the note, but the rates come from the tax group
// itself, so each message needs both to be present.
std::string TzebNFeDanfeDados::TextoMonofasico() {
    const std::string t = GetValueTag("total", fXmlNF);
    auto tag = [&](const char* n) { return GetValueTag(n, t); };
    std::string r;
    const std::string icms02 = GetValueTag("ICMS02", fXmlNF);
    if (!icms02.empty() && danfe::AcimaDeZero(tag("qBCMono")))
        r += danfe::Monofasico(danfe::kMonoProprio, tag("qBCMono"), GetValueTag("adRemICMS", icms02),
                               tag("vICMSMono")) + "\r\n";
    const std::string icms15 = GetValueTag("ICMS15", fXmlNF);
    if (!icms15.empty()) {
        if (danfe::AcimaDeZero(tag("qBCMono")))
            r += danfe::Monofasico(danfe::kMonoProprio, tag("qBCMono"), GetValueTag("adRemICMS", icms15),
                                   tag("vICMSMono")) + "\r\n";
        if (danfe::AcimaDeZero(tag("qBCMonoReten")))
            r += danfe::Monofasico(danfe::kMonoRetencao, tag("qBCMonoReten"),
                                   GetValueTag("adRemICMSReten", icms15), tag("vICMSMonoReten")) + "\r\n";
    }
    // These last two messages depend on the group being present, not on an amount. The final one
    // has no closing break because it ends the composed text.
    if (!GetValueTag("ICMS53", fXmlNF).empty()) r += std::string(danfe::kMonoDiferido) + "\r\n";
    if (!GetValueTag("ICMS61", fXmlNF).empty()) r += danfe::kMonoCobrado;
    return r;
}

void TzebNFeDanfeDados::SeparaObservacoes(const std::string& aTexto, std::string& aPrimeira,
                                          std::string& aResto, int aLinhas, int aColunas) {
    // A box of no rows or columns takes the default size: the split must end.
    if (aLinhas <= 0) aLinhas = 7;
    if (aColunas <= 0) aColunas = 68;
    aPrimeira.clear();
    aResto.clear();
    // Automatic wrapping reflows the text by words and drops its own breaks; the other branch
    // keeps the breaks and cuts long lines at the column limit, even inside a word.
    if (InfCplQuebrarLinhaAut()) {
        const auto partes = RetornarInfCplQuebraLinhaAutomatica(aColunas, aLinhas, aTexto);
        aPrimeira = partes[0];
        aResto = partes[1];
    } else {
        std::vector<std::string> linhas = Linhas(aTexto), saida;
        size_t k = 0;
        while (k < linhas.size()) {
            // Tested before each piece is placed. What is left from line k on goes to the
            // continuation, including the uncut tail of a line already partly printed.
            if (static_cast<int>(saida.size()) >= aLinhas) {
                aResto = ComQuebras(linhas, k);
                break;
            }
            std::string& l = linhas[k];
            if (Length(l) <= aColunas) {
                // Empty lines are dropped from the first box so that they use up no row; those in
                // the leftover part are kept.
                if (!l.empty()) saida.push_back(l);
                ++k;
            } else {
                // k stays on the same line until its rest fits: with 68 columns, a line of 150
                // gives pieces of 68, 68 and 14.
                saida.push_back(Copy(l, 1, aColunas));
                l = Copy(l, aColunas + 1, Length(l));
            }
        }
        aPrimeira = ComQuebras(saida);
    }
    if (!aResto.empty()) aResto = Format(kContinuacao, {aResto});
}

// Returns the text of the box first and the leftover second. Breaks become blanks and runs of
// blanks collapse, since empty words are discarded.
std::array<std::string, 2> TzebNFeDanfeDados::RetornarInfCplQuebraLinhaAutomatica(int aColunas, int aLinhas,
                                                                                  const std::string& aTexto) {
    std::string texto = ReplaceAll(ReplaceAll(ReplaceAll(aTexto, "\r\n", " "), "\r", " "), "\n", " ");
    texto = ReplaceAll(texto, "  ", " ");
    std::vector<std::string> palavras;
    for (const std::string& p : Split(texto, " "))
        if (!p.empty()) palavras.push_back(p);
    std::array<std::string, 2> r;
    std::vector<std::string> saida;
    std::string cur;
    bool cheio = false;
    auto soBrancos = [&] {
        for (const std::string& l : saida)
            if (!Trim(l).empty()) return false;
        return true;
    };
    for (size_t k = 0; k < palavras.size(); ++k) {
        const std::string& w = palavras[k];
        const bool ultima = k + 1 == palavras.size();
        if (cheio) {
            // Once the box is full, the remaining words gather in one unwrapped line, stored when
            // the last word arrives.
            cur += w + " ";
            if (ultima) r[1] += cur;
        } else if (Length(cur + w) < aColunas) {
            // The strict comparison leaves room for the blank after the word: with 68 columns, 60
            // characters plus a word of 7 fit, and a word of 8 starts a new line.
            cur += w + " ";
            if (ultima) {
                saida.push_back(cur);
                r[0] = ComQuebras(saida);
            }
        } else {
            if (!Trim(cur).empty()) saida.push_back(cur);
            // Fullness is judged by characters, breaks included, and not by counting rows. With 68
            // columns and 7 rows the limit is 476.
            cheio = Length(ComQuebras(saida)) + Length(cur) + Length(w) >= aColunas * aLinhas;
            cur = w + " ";
            if (ultima) {
                if (cheio)
                    r[1] = cur;
                else
                    saida.push_back(cur);
                r[0] = ComQuebras(saida);
            } else if (cheio) {
                // When nothing visible was placed yet, the oversized word goes into the box;
                // otherwise the box would print empty while its text went to the continuation.
                if (soBrancos()) {
                    r[0] = cur;
                    cur.clear();
                } else {
                    r[0] = ComQuebras(saida);
                    saida.clear();
                }
            }
        }
    }
    const std::string fisco = std::string(kFisco) + " ";
    // Reflowing turned the breaks around the heading into blanks, so they are put back in the
    // leftover part. The search includes the blank that follows each word.
    r[1] = ReplaceAll(r[1], fisco, "\r\n" + std::string(kFisco) + "\r\n");
    return r;
}

}  // namespace zeb
