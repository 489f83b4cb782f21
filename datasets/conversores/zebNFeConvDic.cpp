/*
 * Turns block text into infNFe XML in a single pass over the lines. A block line selects a
 * dictionary, and each data line is checked against the dictionary line at its position before its
 * fields are appended to the current note. Parts of the access key are collected as fields are
 * written, so the key is computed when the note closes and is then inserted at the places marked
 * earlier. The working state lives in members, so one object can run only one conversion at a
 * time. The random generator sets some of those members first and then runs the same conversion
 * once per note.
 */
#include "datasets/conversores/zebNFeConvDic.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// The dictionary file of each block marker.
struct TBloco {
    const char* Marcador;
    const char* Dicionario;
};
// The bar belongs to the marker, so only a line whose whole first field is "C", "D" or "R" opens a
// block; a data line such as "CNPJ|" does not.
const TBloco kBlocos[] = {
    {"C|", "dicCabecalho.txt"},
    {"D|", "dicDetalhe.txt"},
    {"R|", "dicRodape.txt"},
};

// The ICMS variants of a detail, in the order of their dictionary lines.
const char* const kVariantesICMS[] = {"ICMS00", "ICMS10", "ICMS20", "ICMS30", "ICMS40",
                                      "ICMS51", "ICMS60", "ICMS70", "ICMS90"};

// The captured parts of the key by entry name; the first two only for the issuer.
struct TParteChave {
    const char* Campo;
    // A pointer to member lets one table direct each captured value to its own field.
    std::string TzebNFeConvDic::*Destino;
};

// A block line: an empty line, or one beginning with a marker. Its marker ("" for none).
bool LinhaDeBloco(const std::string& aLinha, std::string& aMarcador) {
    aMarcador.clear();
    // A blank line counts as a block line with an empty marker, and ValidaPonteiro decides whether
    // it may stand there.
    if (aLinha.empty()) return true;
    for (const TBloco& b : kBlocos)
        if (StartsStr(b.Marcador, aLinha)) {
            aMarcador = b.Marcador;
            return true;
        }
    return false;
}

// The index doubles as the offset from the first ICMS dictionary line: "ICMS20" gives 2. A line
// that starts with none of the listed names gives -1.
int VarianteICMS(const std::string& aLinha) {
    for (size_t i = 0; i < std::size(kVariantesICMS); ++i)
        if (aLinha.compare(0, 6, kVariantesICMS[i]) == 0) return static_cast<int>(i);
    return -1;
}

// The values of a line: the text up to each "|" (text after the last one is ignored).
std::vector<std::string> Campos(const std::string& aLinha) {
    std::vector<std::string> campos;
    // One value comes out per bar: "a||b|c" gives "a", "" and "b". Equal bar counts therefore mean
    // equal field counts, which Converter relies on.
    for (size_t de = 0, ate; (ate = aLinha.find('|', de)) != std::string::npos; de = ate + 1)
        campos.push_back(aLinha.substr(de, ate - de));
    return campos;
}

// Element names written from data: letters, digits, "_", "-" and ".", not starting with a
// digit, "-" or ".".
bool NomeXml(const std::string& aNome) {
    if (aNome.empty()) return false;
    // The cast is needed because the character functions are undefined for negative values, which
    // accented bytes can have where char is signed.
    const auto c0 = static_cast<unsigned char>(aNome[0]);
    if (!std::isalpha(c0) && c0 != '_') return false;
    return std::all_of(aNome.begin(), aNome.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || c == '_' || c == '-' || c == '.';
    });
}

}  // namespace

TzebNFeConvDic::TzebNFeConvDic()
    : fDicCampo(std::make_unique<TStringList>()), fAleatorio(std::random_device{}()) {}

TzebNFeConvDic::~TzebNFeConvDic() = default;

void TzebNFeConvDic::SetDiretorioTemplates(const std::string& value) {
    fDiretorioTemplates = value.empty() ? value : IncludeTrailingPathDelimiter(value);
}

std::string TzebNFeConvDic::GetTemplateCompletePath(const std::string& aArquivo) {
    TzebGovUtils utils;
    const std::string caminho = utils.ExpandPath(fDiretorioTemplates + "Conversor/" + aArquivo);
    if (!FileExists(caminho))
        throw EzebTemplateNotFoundException("Arquivo de template do conversor não encontrado: %s",
                                            {caminho}, fDiretorioLogErro);
    return caminho;
}

// --- conversion ---------------------------------------------------------------------------

std::string TzebNFeConvDic::Converter(bool /*aFlagEmit*/, const std::string& Versao) {
    // The guard object is created before the file is read, so the working state is dropped on a
    // normal return and on any exception. The captured key parts are not cleared here; AbrirNota
    // decides about those.
    struct TFim {
        TzebNFeConvDic& c;
        ~TFim() {
            c.fTXT.reset();
            c.fDicionariosLidos.clear();
            c.fNota.clear();
            c.fMarcas.clear();
            c.fLinha = 0;
        }
    } fim{*this};
    LerArquivo();
    fSxml.clear();
    std::string anterior, atual;
    bool notaAberta = false;
    int posicao = 0;
    // Two counters run together: i follows the file and posicao the dictionary of the current
    // block.
    for (int i = 0; i < fTXT->Count(); ++i, ++posicao) {
        const std::string& linha = (*fTXT)[i];
        fLinha = i + 1;
        if (LinhaDeBloco(linha, atual)) {
            // The order is checked before a note is opened or closed, so a misplaced marker stops
            // the conversion first.
            ValidaPonteiro(anterior, atual);
            if (atual == "C|") {
                // A new header is what ends the previous note; the last one is closed after the
                // loop.
                if (notaAberta) FecharNota(Versao);
                AbrirNota(!notaAberta);
                notaAberta = true;
            }
            anterior = atual;
            // A blank line loads nothing and leaves the dictionary empty, so a data line after it
            // is refused until the next marker.
            CarregaDicionario(atual);
            posicao = 0;
            continue;
        }
        const int variante = VarianteICMS(linha);
        if (variante >= 0) posicao += variante;
        // This must come before the indexing below: it proves that posicao is inside the
        // dictionary and that both lists have the same length.
        ValidaQtdeCamposLinha(linha, posicao);
        // The line's values with the entries of its dictionary line (as many, checked above).
        const std::vector<std::string> campos = Campos(linha);
        const std::vector<std::string> entradas = Campos((*fDicCampo)[posicao]);
        for (size_t n = 0; n < campos.size(); ++n) EscreverCampo(entradas[n], campos[n]);
        if (variante >= 0) posicao = PosicaoPIS() - 1;  // the next data line reads the "PIS" line
    }
    if (notaAberta) FecharNota(Versao);
    return fSxml;
}

void TzebNFeConvDic::LerArquivo() {
    const std::string arquivo = FixPathDelimiters(fArquivo);
    // The path with fixed delimiters is the one opened, while the message quotes the name as the
    // caller gave it.
    if (arquivo.empty() || !FileExists(arquivo))
        throw EzebNFeCheckTXT("Arquivo a converter não encontrado: %s", {fArquivo}, fDiretorioLogErro);
    TzebGovUtils utils;
    fTXT = std::make_unique<TStringList>();
    fTXT->SetText(utils.LoadFromFile(arquivo));
}

void TzebNFeConvDic::AbrirNota(bool aPrimeira) {
    // A later note starts from nothing of the one before it; the first keeps what
    // GeraNFs_Random set.
    if (!aPrimeira) {
        fDtEmissao.clear();
        fUF.clear();
        fCNPJ.clear();
        fModelo.clear();
        fSerie.clear();
        fNRNota.clear();
        fCodigo.clear();
        fTpEmis.clear();
    }
    fFlagEmit = true;
    fNota.clear();
    fMarcas.clear();
}

void TzebNFeConvDic::FecharNota(const std::string& aVersao) {
    // The emission type falls back to "1" when the note supplied none; the other parts are passed
    // as captured.
    const std::string chave = CalculaChave(fDtEmissao, fUF, fCNPJ, fModelo, fSerie, fNRNota,
                                           fTpEmis.empty() ? "1" : fTpEmis, fCodigo, fDiretorioLogErro);
    // The text brings its own quotes and the versao attribute, because the mark sits right after
    // "Id=".
    const std::string id = "\"NFe" + chave + "\" versao=\"" + EscapeCaracteres(aVersao) + "\"";
    // From the last mark back, so the earlier places stay where they were recorded.
    for (auto m = fMarcas.rbegin(); m != fMarcas.rend(); ++m)
        fNota.insert(m->Posicao, m->Id ? id : chave.substr(43, 1));
    fSxml += fNota;
    fNota.clear();
    fMarcas.clear();
}

void TzebNFeConvDic::EscreverCampo(const std::string& aCampo, std::string aValor) {
    // An asterisk marks an entry written as an opening tag with an attribute. It must be the
    // entry's last character, since the last character is what gets cut off below.
    const bool marcado = aCampo.find('*') != std::string::npos;
    if (!marcado && aCampo != "cDV") {
        // Placeholders take the values GeraNFs_Random set, or those captured so far in the note.
        // The substitution comes first, so CapturaValoresChave sees the real value.
        if (aValor == "%CNPJ") aValor = fCNPJ;
        else if (aValor == "%UF") aValor = fUF;
        else if (aValor == "%nNF") aValor = fNRNota;
    }
    if (marcado) {
        const std::string nome = aCampo.substr(0, aCampo.size() - 1);
        // The Id in the data is ignored; only its place is recorded, to be filled from the
        // computed key.
        if (nome == "infNFe Id") {
            fNota += "<infNFe Id=";
            fMarcas.push_back({fNota.size(), true});
            fNota += " >";
        } else {
            // The entry "det nItem*" with the value 1 becomes <det nItem="1">.
            fNota += "<" + nome + "=\"" + EscapeCaracteres(aValor) + "\">";
        }
    } else if (aCampo == "cDV") {
        fNota += "<cDV>";
        // As with the Id, the digit in the data is not used.
        fMarcas.push_back({fNota.size(), false});
        fNota += "</cDV>";
    } else {
        // A tag named by the data; an empty value under "??" writes nothing, like any
        // other empty field.
        if (aCampo == "??" || aCampo == "/??") {
            if (!aValor.empty()) EscreverTag(aValor);
        } else if (!aValor.empty() && (aCampo == aValor || StartsStr("/", aValor))) {
            // A value equal to its entry opens a group and one starting with "/" closes it: "ide"
            // writes <ide> and "/ide" writes </ide>.
            EscreverTag(aValor);
        } else if (!aValor.empty()) {
            fNota += "<" + aCampo + ">" + EscapeCaracteres(aValor) + "</" + aCampo + ">";
        }
        // The key receives the raw value, not the escaped text written to the XML.
        CapturaValoresChave(aCampo, aValor);
    }
    // Depends on the entry alone, so the issuer's part ends here even when the field is empty. It
    // comes after the capture, so it affects only the fields that follow.
    if (aCampo == "dest") fFlagEmit = false;
}

void TzebNFeConvDic::EscreverTag(const std::string& aNome) {
    // The leading slash is left out of the name check but kept in the tag written.
    if (!NomeXml(StartsStr("/", aNome) ? aNome.substr(1) : aNome))
        throw EzebNFeCheckTXT("Linha %d do arquivo: \"%s\" não é um nome de elemento XML.",
                              {fLinha, aNome}, fDiretorioLogErro);
    fNota += "<" + aNome + ">";
}

void TzebNFeConvDic::CapturaValoresChave(const std::string& aCampo, const std::string& aValor) {
    // The order matters: the first two rows are the ones limited to the issuer by the index test
    // below. "dEmi" and "dhEmi" share one destination, so the later non-empty one wins.
    static const TParteChave kPartes[] = {
        {"cUF", &TzebNFeConvDic::fUF},         {"CNPJ", &TzebNFeConvDic::fCNPJ},
        {"mod", &TzebNFeConvDic::fModelo},     {"serie", &TzebNFeConvDic::fSerie},
        {"cNF", &TzebNFeConvDic::fCodigo},     {"nNF", &TzebNFeConvDic::fNRNota},
        {"dEmi", &TzebNFeConvDic::fDtEmissao}, {"dhEmi", &TzebNFeConvDic::fDtEmissao},
        {"tpEmis", &TzebNFeConvDic::fTpEmis},
    };
    if (aValor.empty()) return;  // a field left empty replaces nothing captured
    for (size_t i = 0; i < std::size(kPartes); ++i) {
        if (aCampo != kPartes[i].Campo) continue;
        if (i < 2 && !fFlagEmit) return;  // the issuer's state and CNPJ only
        this->*kPartes[i].Destino = aValor;
        return;
    }
}

// --- blocks and dictionaries ----------------------------------------------------------------

void TzebNFeConvDic::ValidaPonteiro(const std::string& aAnterior, const std::string& aAtual) {
    // An empty previous marker means the start of the file or a blank line just before. A blank
    // line is therefore accepted only after a footer, two in a row are refused, and the line after
    // one must be "C|".
    if (aAnterior.empty() && aAtual.empty())
        throw EzebNFeCheckTXT("Não é permitido iniciar Linha sem Caracter válido.", fDiretorioLogErro);
    if (aAnterior.empty() && aAtual != "C|")
        throw EzebNFeCheckTXT("O Arquivo deve ser iniciado com cabecalho - C.", fDiretorioLogErro);
    if (aAnterior == "C|" && aAtual != "D|")
        throw EzebNFeCheckTXT("O Cabecalho deve possuir pelo menos um registro de detalhe - D.",
                              fDiretorioLogErro);
    if (aAnterior == "D|" && aAtual != "R|" && aAtual != "D|")
        throw EzebNFeCheckTXT("A NF: %s não foi finalizada com o registro de Rodape - R", {fNRNota},
                              fDiretorioLogErro);
}

void TzebNFeConvDic::CarregaDicionario(const std::string& aPonteiro) {
    // Cleared first, so that an empty marker, which matches no row, leaves no dictionary of the
    // previous block in use.
    fDicCampo->Clear();
    for (const TBloco& b : kBlocos) {
        if (aPonteiro != b.Marcador) continue;
        try {
            // Each dictionary is read once per conversion, however many blocks use it.
            auto lido = fDicionariosLidos.find(b.Marcador);
            if (lido == fDicionariosLidos.end()) {
                TzebGovUtils utils;
                lido = fDicionariosLidos.emplace(b.Marcador, utils.LoadFromFile(GetTemplateCompletePath(b.Dicionario)))
                           .first;
            }
            fDicCampo->SetText(lido->second);
        } catch (const std::exception&) {
            // Any failure, a missing template included, is replaced by one error naming the block.
            throw EzebNFeCheckTXT("Não foi possível carregar o dicionário para o layout %s", {aPonteiro},
                                  fDiretorioLogErro);
        }
    }
}

void TzebNFeConvDic::ValidaQtdeCamposLinha(const std::string& aLinha, int aPosicao) {
    // An empty dictionary is tested first because it means no block is open, which deserves a
    // different message from a block with too many lines.
    if (fDicCampo->Count() == 0)
        throw EzebNFeCheckTXT("Arquivo TXT inválido. Não foi possível identificar início de Bloco (C/D/R).",
                              fDiretorioLogErro);
    if (aPosicao >= fDicCampo->Count())
        throw EzebNFeCheckTXT("Linha %d do arquivo além do dicionário do bloco, que descreve %d linhas: %s",
                              {fLinha, fDicCampo->Count() - 1, aLinha}, fDiretorioLogErro);
    const auto barras = [](const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '|')); };
    const int naLinha = barras(aLinha), noDicionario = barras((*fDicCampo)[aPosicao]);
    if (naLinha != noDicionario)
        throw EzebNFeCheckTXT("%s\rPossui %d.\rQuando deveria ter: %d", {aLinha, naLinha, noDicionario},
                              fDiretorioLogErro);
}

int TzebNFeConvDic::PosicaoPIS() {
    // The line is searched for rather than computed, so the dictionary may hold other lines
    // between the last ICMS variant and "PIS".
    for (int i = 0; i < fDicCampo->Count(); ++i)
        if (StartsStr("PIS", (*fDicCampo)[i])) return i;
    throw EzebNFeCheckTXT("Linha %d do arquivo: o dicionário do detalhe não tem a linha \"PIS\" que segue o ICMS.",
                          {fLinha}, fDiretorioLogErro);
}

// --- random test notes ------------------------------------------------------------------------

std::string TzebNFeConvDic::GeraNFs_Random(int Qtde, const std::string& UF, const std::string& CNPJ,
                                           const std::string& Versao) {
    constexpr int kMaiorNumero = 9999998;
    // The upper limit keeps the loop below finite: asking for more distinct numbers than the range
    // holds would never end.
    if (Qtde <= 0 || Qtde > kMaiorNumero)
        throw EzebNFeCheckTXT("Quantidade de Nfs Inválido ", fDiretorioLogErro);
    int uf = 0;
    if (!TryStrToInt(UF, uf)) throw EzebNFeCheckTXT("Valor para UF inválido. ", fDiretorioLogErro);
    if (Length(CNPJ) != 14) throw EzebNFeCheckTXT("CNPJ deve conter 14 dígitos. ", fDiretorioLogErro);
    // Going through the integer normalises the code, so "035" is stored as "35".
    fUF = IntToStr(uf);
    fCNPJ = CNPJ;
    std::uniform_int_distribution<int> numeros(1, kMaiorNumero);
    std::set<int> usados;
    std::string resultado;
    while (static_cast<int>(usados.size()) < Qtde) {
        const int numero = numeros(fAleatorio);
        // A repeated number is drawn again and does not count towards Qtde.
        if (!usados.insert(numero).second) continue;
        // Set before Converter runs, because the first note of a conversion keeps these members
        // and each pass here is a new conversion.
        fNRNota = IntToStr(numero);
        // Arquivo is overwritten and still points to the template after the call.
        SetArquivo(GetTemplateCompletePath("template.txt"));
        resultado += Converter(false, Versao);
    }
    return resultado;
}

}  // namespace zeb
