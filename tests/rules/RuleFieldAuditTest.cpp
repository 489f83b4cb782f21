// The field-existence audit of the rejection lists: every name a registered rule declares
// that it reads (its registered field for "*"), as its manual version resolves it, is a
// group or a field of the real dictionary of each schema version that runs the list.
#include <gtest/gtest.h>

#include <set>

#include "core/zebNFeUtils.h"
#include "datasets/zebNFeCustomDataSet.h"
#include "datasets/zebNFeDataSets.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebStrUtils.h"
#include "rules/zebControllerRulesNFe.h"
#include "rules/zebNFeRules.h"
#include "support/NFeRuleRoad.h"

namespace zeb::test {
namespace {

// The names of the dictionary of the schema version: its groups and their fields.
std::set<std::string> NomesDoDicionario(TVersaoEsquema aVersao) {
    TzebNFeDataSets ds;
    ds.SetVersaoEsquema(aVersao);
    ds.SetXMLDicionario(DicionarioDaVersao(aVersao));
    std::set<std::string> nomes;
    for (const auto& grupo : ds.ActiveDSVersao()->GetListDataSets()) {
        nomes.insert(UpperCase(grupo->Name()));
        for (int i = 0; i < grupo->FieldCount(); ++i) nomes.insert(UpperCase(grupo->Fields(i).FieldName()));
    }
    return nomes;
}

TEST(RuleFieldAudit, EveryNameARegisteredRuleReadsIsInTheDictionaryOfItsSchemaVersions) {
    std::set<std::string> registros;
    for (int v = pl_005a; v <= pl_009k; ++v) {
        const auto versao = static_cast<TVersaoEsquema>(v);
        TzebControllerRulesNFe c;
        c.SetVersaoEsquema(versao);
        c.LoadRulesWebSefaz();
        if (c.ListRules().empty()) continue;
        SCOPED_TRACE(VersaoEsquemaToStr(versao));
        const std::set<std::string> nomes = NomesDoDicionario(versao);
        for (size_t posicao = 0; posicao < c.ListRules().size(); ++posicao) {
            const auto& regra = dynamic_cast<const TzebNFeRule&>(*c.ListRules()[posicao]);
            registros.insert(NomeDaVersaoManual(GetVersaoManualDoEsquema(versao, "")) + " " + std::to_string(posicao));
            for (std::string_view declarado : regra.Leituras()) {
                const std::string nome = declarado == kCampoRegistrado ? regra.FieldName()
                                                                       : regra.NomeDeclarado(declarado);
                EXPECT_TRUE(nomes.count(UpperCase(nome)))
                    << regra.Name() << " (" << regra.ClassName() << ") reads " << nome
                    << ", which the dictionary lacks";
            }
        }
    }
    EXPECT_EQ(registros.size(), 376u);
}

}  // namespace
}  // namespace zeb::test
