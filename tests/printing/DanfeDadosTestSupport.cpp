/*
 * Supplies NF-e texts to the print-data tests, reads stored rows back from the filled data sets,
 * and counts how often each text is registered with the XPath cache. Signed notes are memoised by
 * their steps, while the authorised form is wrapped anew around the memoised text on each call.
 * Counting works by swapping the CLASS_zebGovUtils factory for one that makes a counting subclass,
 * for as long as a TRegistrosXPath lives. The counts sit in one process-wide map that each new
 * TRegistrosXPath clears, so two alive at once would disturb each other.
 */
#include "DanfeDadosTestSupport.h"

#include <mutex>

#include "core/zebNFeUtils.h"
#include "platform/objects/zebComServ.h"
#include "platform/velkor/VelkorServer.h"

namespace zeb::test {

namespace {

std::map<std::string, int>& Contagem() {
    static std::map<std::string, int> c;
    return c;
}
std::mutex gContagem;

class TGovUtilsContado : public velkor::TVelkorGovUtils {
public:
    void PreAddXPathCache(WStr aXml) override {
        {
            // The inner braces release the lock before the base call, so the base class's work
            // does not run under gContagem.
            std::lock_guard<std::mutex> l(gContagem);
            ++Contagem()[aXml];
        }
        TVelkorGovUtils::PreAddXPathCache(aXml);
    }
    void RemovePreAddedXPathCache(WStr aXml) override {
        {
            std::lock_guard<std::mutex> l(gContagem);
            --Contagem()[aXml];
        }
        TVelkorGovUtils::RemovePreAddedXPathCache(aXml);
    }
};

}  // namespace

struct TRegistrosXPath::TImpl {
    TComObjectFactory Anterior;
};

TRegistrosXPath::TRegistrosXPath() : fImpl(std::make_unique<TImpl>()) {
    Contagem().clear();
    fImpl->Anterior = RegisterComClass(
        CLASS_zebGovUtils, [] { return TInterfacePtr(std::make_shared<TGovUtilsContado>()); });
}

// Puts back the factory found at construction, so nested instances must end in reverse order.
TRegistrosXPath::~TRegistrosXPath() { RegisterComClass(CLASS_zebGovUtils, fImpl->Anterior); }

int TRegistrosXPath::Pendentes() const {
    std::lock_guard<std::mutex> l(gContagem);
    int n = 0;
    // Adds 1 per text with a positive balance, not per registration: balances of 2, 0 and -1 give
    // 1.
    for (const auto& [texto, c] : Contagem()) n += c > 0;
    return n;
}

const std::string& Assinada(const TPassos& aNota) {
    static std::map<TPassos, std::string> feitas;
    auto it = feitas.find(aNota);
    // Map nodes don't move when others are added, so references returned earlier stay valid.
    if (it == feitas.end()) it = feitas.emplace(aNota, NotaAssinada(aNota)).first;
    return it->second;
}

std::string Autorizada(const TPassos& aNota, const std::string& aCStat, const std::string& aXMotivo,
                       const std::string& aNProt) {
    return NFeProc(Assinada(aNota), aCStat, aXMotivo, aNProt);
}

TPassos Nota(const std::string& aNumero, const TPassos& aExtra) {
    return notas::Modelo55DoisItens() + TPassos{{"nNF_B08", aNumero}} + aExtra;
}

std::string ComCancelamento(const std::string& aNota) {
    // The key comes from the note itself, so the event's Id and chNFe match it.
    const std::string chave = TzebNFeXmlUtils::getIDNotaXPath(aNota, false);
    return "<lote>" + aNota +
           "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
           "<infEvento Id=\"ID110111" + chave + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><chNFe>" + chave +
           "</chNFe><dhEvento>2024-05-10T12:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1"
           "</nSeqEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135240000000001"
           "</nProt><xJust>Erro na emissao da nota</xJust></detEvento></infEvento></evento></procEventoNFe></lote>";
}

std::string EventoCancelamento(const std::string& aChave) {
    return "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
           "<infEvento Id=\"ID110111" + aChave + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
           "<CNPJ>12345678000195</CNPJ><chNFe>" + aChave + "</chNFe><dhEvento>2024-05-10T12:00:00-03:00</dhEvento>"
           "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
           "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135240000000001</nProt>"
           "<xJust>Erro na emissao da nota</xJust></detEvento></infEvento></evento></procEventoNFe>";
}

std::vector<std::string> Coluna(const TDataSet& aDataSet, const std::string& aCampo) {
    // The index is looked up once for all rows; a null value comes back as "", the same as an
    // empty one.
    const int f = aDataSet.FieldByName(aCampo).Index();
    std::vector<std::string> r;
    for (int i = 0; i < aDataSet.StoredRecordCount(); ++i)
        r.push_back(aDataSet.StoredValue(i, f).value_or(""));
    return r;
}

std::string Valor(const TDataSet& aDataSet, const std::string& aCampo, int aLinha) {
    const std::vector<std::string> c = Coluna(aDataSet, aCampo);
    // The marker tells a missing row from a row whose value is empty.
    return aLinha < static_cast<int>(c.size()) ? c[aLinha] : "<no row>";
}

TzebDataSet& DataSetNamed(const TzebNFeDanfeDados& aDados, const std::string& aNome) {
    for (TzebDataSet* ds : aDados.DataSets())
        if (ds->Name() == aNome) return *ds;
    throw Exception("no dataset " + aNome);
}

}  // namespace zeb::test
