// The detail rows of a note filled after its main row: referenced documents, duplicates,
// invoice, payments and the pick-up and delivery places.
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"
#include "printing/zebNFeDanfe_internal.h"

namespace zeb {

namespace {

using danfe::CnpjOuCpf;
using danfe::TDe;

// Writes fields into the row that is already open on aDs; the caller appends before and posts
// after. Values are stored exactly as GetValueTag returns them, so amounts, dates and CNPJ-or-CPF
// fields that need converting are set by separate calls.
void Preencher(TDataSet& aDs, const std::string& aXml, std::initializer_list<TDe> aCampos) {
    for (const TDe& d : aCampos) aDs.FieldByName(d.Campo).SetAsString(GetValueTag(d.Tag, aXml));
}

}  // namespace

// Each NFref element yields one row in every one of the five datasets, whatever kind of document
// it refers to. With two NFref elements, ten rows are posted, two per dataset, and each filler
// looks only for the tags of its own kind.
void TzebNFeDanfeDados::GetDadosReferencias(const std::string& aInfNFe) {
    using TFiller = void (TzebNFeDanfeDados::*)(const std::string&);
    // Each filler writes to its own dataset member, not to the one in the pair. Both halves of a
    // pair must therefore name the same dataset, or the row would be opened in one and filled in
    // another.
    const std::pair<TzebDataSet*, TFiller> tipos[] = {
        {fDataSetRefNFe.get(), &TzebNFeDanfeDados::GetDadosNFeReferenciada},
        {fDataSetRefNF1A.get(), &TzebNFeDanfeDados::GetDadosNF1_1AReferenciada},
        {fDataSetRefProdutor.get(), &TzebNFeDanfeDados::GetDadosProdutorReferenciada},
        {fDataSetRefCupomFiscal.get(), &TzebNFeDanfeDados::GetDadosCupomFiscal},
        {fDataSetRefCTe.get(), &TzebNFeDanfeDados::GetDadosCTeReferenciada}};
    TStringList nos;
    GetGovUtils().XPathSelectNodes(aInfNFe, "//*[local-name()=\"NFref\"]", nos, kNFeNamespaceDecl, false);
    // Taken from the main row, which must be filled before the detail rows are built.
    const std::string nNF = Campo("nNF");
    for (int i = 0; i < nos.Count(); ++i)
        for (const auto& [ds, filler] : tipos) {
            ds->Append();
            // This is the number of the note being printed. The number of a referenced model 1/1A
            // note also comes from a tag called nNF, but goes to NumeroNF1ARef.
            ds->FieldByName("nNF").SetAsString(nNF);
            (this->*filler)(nos[i]);
            ds->Post();
        }
}

void TzebNFeDanfeDados::GetDadosNFeReferenciada(const std::string& aNFref) {
    Preencher(*fDataSetRefNFe, aNFref, {{"ChaveNFeRef", "refNFe"}, {"ChaveNFeSigRef", "refNFeSig"}});
}

void TzebNFeDanfeDados::GetDadosNF1_1AReferenciada(const std::string& aNFref) {
    Preencher(*fDataSetRefNF1A, aNFref,
              {{"UFNF1ARef", "cUF"}, {"AnoMesNF1ARef", "AAMM"}, {"ModeloNF1ARef", "mod"},
               {"SerieNF1ARef", "serie"}, {"NumeroNF1ARef", "nNF"}, {"CNPJNF1ARef", "CNPJ"}});
}

void TzebNFeDanfeDados::GetDadosProdutorReferenciada(const std::string& aNFref) {
    Preencher(*fDataSetRefProdutor, aNFref,
              {{"UFNFProdutorRef", "cUF"}, {"AnoMesNFProdutorRef", "AAMM"}, {"ModeloNFProdutorRef", "mod"},
               {"SerieNFProdutorRef", "serie"}, {"NumeroNFProdutorRef", "nNF"}, {"IENFProdutorRef", "IE"}});
    // The field accepts either document number, which a plain field and tag pair in the list above
    // cannot express.
    fDataSetRefProdutor->FieldByName("CNPJNFProdutorRef").SetAsString(CnpjOuCpf(aNFref));
}

void TzebNFeDanfeDados::GetDadosCupomFiscal(const std::string& aNFref) {
    Preencher(*fDataSetRefCupomFiscal, aNFref,
              {{"NumeroECFCupomFiscalRef", "nECF"}, {"NumeroCOOCupomFiscalRef", "nCOO"},
               {"ModeloCupomFiscalRef", "mod"}});
}

void TzebNFeDanfeDados::GetDadosCTeReferenciada(const std::string& aNFref) {
    Preencher(*fDataSetRefCTe, aNFref, {{"ChaveCTeRef", "refCTe"}});
}

// Walks the cobr block by plain text search and calls aLinha once per complete group, in document
// order. aLinha receives the group from its opening tag up to, but without, its closing tag, plus
// the offset of that closing tag in fXmlNF. Opening tags are matched literally, so one with
// attributes is not found.
void TzebNFeDanfeDados::GrupoDaCobranca(const char* aAbre, const char* aFecha,
                                        const std::function<void(const std::string&, size_t)>& aLinha) {
    const size_t s = fXmlNF.find("<cobr>");
    const size_t fim = fXmlNF.find("</cobr>");
    if (s == std::string::npos || fim == std::string::npos || fim < s) return;
    // 7 is the length of "</cobr>", so e is the offset just past the block.
    const size_t e = fim + 7;
    const std::string abre = aAbre, fecha = aFecha;
    for (size_t p = fXmlNF.find(abre, s); p != std::string::npos && p < e;) {
        const size_t termino = fXmlNF.find(fecha, p);
        // A group left open, or closed only beyond the block, ends the walk without a row.
        if (termino == std::string::npos || termino >= e) break;
        aLinha(fXmlNF.substr(p, termino - p), termino);
        // Resuming at the closing tag guarantees progress, because "<dup>" cannot match inside
        // "</dup>".
        p = fXmlNF.find(abre, termino);
    }
}

void TzebNFeDanfeDados::GetDadosDuplicata() {
    const std::string nNF = Campo("nNF");
    // termino grows from one group to the next, so the handle built from it differs for every
    // duplicate of the note and follows their order.
    GrupoDaCobranca("<dup>", "</dup>", [&](const std::string& dup, size_t termino) {
        TzebDataSet& ds = *fDataSetCobranca;
        ds.Append();
        // The position, in characters, of the group's end in the note text.
        ds.FieldByName("Handle_Duplicata").SetAsString(IntToStr(Length(fXmlNF.substr(0, termino)) + 1));
        ds.FieldByName("nNF").SetAsString(nNF);
        ds.FieldByName("NumDuplicata").SetAsString(TagTexto("nDup", dup));
        // 2024-03-05 is stored as 05/03/2024.
        ds.FieldByName("DtVencimento").SetAsString(danfe::DataPorPosicao(GetValueTag("dVenc", dup)));
        ds.FieldByName("ValorDuplicata").SetAsString(VirgulaDecimal(GetValueTag("vDup", dup)));
        ds.Post();
    });
}

void TzebNFeDanfeDados::GetDadosFatura() {
    const std::string nNF = Campo("nNF");
    // Both arguments are ignored: a fat group only decides that a row is written, and the values
    // are looked up in the note text.
    GrupoDaCobranca("<fat>", "</fat>", [&](const std::string&, size_t) {
        TzebDataSet& ds = *fDataSetFatura;
        ds.Append();
        ds.FieldByName("nNF").SetAsString(nNF);
        ds.FieldByName("NumeroFatura").SetAsString(TagTexto("nFat", fXmlNF));
        ds.FieldByName("valorOriginalFatura").SetAsString(VirgulaDecimal(GetValueTag("vOrig", fXmlNF)));
        // The lookup is tied to cobr because vDesc is also the discount tag of the items, which
        // come under the same name in the note.
        ds.FieldByName("ValorDesconto").SetAsString(VirgulaDecimal(GetValueTagFilho("cobr", "vDesc", fXmlNF)));
        ds.FieldByName("ValorLiquido").SetAsString(VirgulaDecimal(GetValueTag("vLiq", fXmlNF)));
        ds.Post();
    });
}

void TzebNFeDanfeDados::GetDadosPagamento() {
    TStringList nos;
    GetGovUtils().XPathSelectNodes(fXmlNF, "//*[local-name()=\"detPag\"]", nos, "", false);
    TzebDataSet& ds = *fDataSetPagamento;
    const std::string nNF = Campo("nNF");
    for (int i = 0; i < nos.Count(); ++i) {
        ds.Append();
        ds.FieldByName("nNF").SetAsString(nNF);
        Preencher(ds, nos[i], {{"indPag", "indPag"}, {"tPag", "tPag"}, {"tpIntegra", "tpIntegra"},
                               {"CNPJ", "CNPJ"}, {"tBand", "tBand"}, {"cAut", "cAut"}});
        ds.FieldByName("xPag").SetAsString(TagTexto("xPag", nos[i]));
        ds.FieldByName("vPag").SetAsString(VirgulaDecimal(GetValueTag("vPag", nos[i])));
        ds.Post();
    }
    // Without any detPag a blank row is posted, not even carrying nNF, so the dataset has at least
    // one record after this call.
    if (nos.Count() == 0) {
        ds.Append();
        ds.Post();
    }
}

// Posts one row per call in either case: filled when the group has content, blank when it is
// absent.
void TzebNFeDanfeDados::GetDadosLocal(TzebDataSet& aDs, const std::string& aGrupo) {
    const std::string g = GetValueTagTratado(aGrupo, fXmlNF, false);
    aDs.Append();
    // g includes the group's own tags, so an element with nothing in it arrives as
    // "<retirada></retirada>" and has to be ruled out separately from an empty text.
    if (!g.empty() && g != "<" + aGrupo + "></" + aGrupo + ">") {
        aDs.FieldByName("nNF").SetAsString(Campo("nNF"));
        aDs.FieldByName("CnpjCpf").SetAsString(CnpjOuCpf(g));
        // The dataset fields carry the same names as the tags, which lets one list serve both
        // places.
        for (const char* tag : {"xNome", "xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP",
                                "cPais", "xPais", "fone", "email", "IE"})
            aDs.FieldByName(tag).SetAsString(GetValueTag(tag, g));
    }
    aDs.Post();
}

void TzebNFeDanfeDados::GetDadosLocalRetirada() { GetDadosLocal(*fDataSetLocalRetirada, "retirada"); }
void TzebNFeDanfeDados::GetDadosLocalEntrega() { GetDadosLocal(*fDataSetLocalEntrega, "entrega"); }

}  // namespace zeb
