// The access key, identification and reference rules.
#include <cstdint>
#include <cstdlib>

#include "core/zebNFeUtils.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "rules/zebNFeRules_familias.h"

namespace zeb {
namespace {

// The helpers of the family.
class TRegraChave : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;

protected:
    // The note's own key: characters 4 to 47 of ID_A03 (after "NFe").
    std::string ChaveDaNota() { return Copy(Valor("ID_A03"), 4, 44); }
    TzebDecodeChaveNFe Decodificar(const std::string& aChave) {
        return DecodeChave(aChave, VersaoManual(), DiretorioLogErro());
    }
    bool DVInvalido(const std::string& aChave) {
        return !ValidaAutenticidadeDV(aChave, VersaoManual(), DiretorioLogErro());
    }
    // Gives the day without its time of day, which InstanteUtc has to add separately; comparisons
    // made with it ignore hours and offsets.
    TDateTime Dia(const std::string& aCampo) {
        return XmlDateToDateTime(Valor(aCampo), DiretorioLogErro());
    }
    // The date of the field lies more than 30 whole days from now, either way.
    bool ForaDe30Dias(const std::string& aCampo) { return DaysBetween(Now(), Dia(aCampo)) > 30; }
    // The instant of the field lies more than 5 whole minutes after now. The field is read
    // with its offset (a text without offset is local time), so a note issued just before
    // midnight or in another zone is judged by the moment it names, not by its clock time.
    bool MaisDe5MinutosAFrente(const std::string& aCampo) {
        const int64_t segundos = InstanteUtc(Valor(aCampo)) - UtcDoRelogio();
        // Integer division drops the odd seconds: 359 seconds give 5 and pass, 360 give 6 and
        // exceed the limit. An instant in the past gives zero or less and passes.
        return segundos / 60 > 5;
    }
    bool NrefVazio() { return Grupo("NREF").RecordCount() == 0; }
    // A record of "NREF" whose leading field is filled has the identity (its fields joined
    // by "#") of an earlier one.
    bool ReferenciaRepetida(std::initializer_list<const char*> aCampos) {
        std::vector<std::string> vistas;
        return !PercorrerGrupo("NREF", [&] {
            // Records whose leading field is empty hold another kind of reference; they are
            // skipped so that their blank identities do not match each other.
            if (Valor(*aCampos.begin()).empty()) return true;
            std::string identidade;
            // The separator keeps fields apart: serie "1" with number "10" and serie "11" with
            // number "0" would otherwise both read "110". As the leading field is filled, later
            // empty fields still add their "#".
            for (const char* campo : aCampos) identidade += (identidade.empty() ? "" : "#") + Valor(campo);
            for (const std::string& v : vistas)
                if (v == identidade) return false;
            vistas.push_back(identidade);
            return true;
        });
    }

private:
    int64_t InstanteUtc(const std::string& aTexto) {
        const TDateTime dia = XmlDateToDateTime(aTexto, DiretorioLogErro());
        const TDateTime local = dia + StrToTime(ConverteHora(aTexto, DiretorioLogErro())).Value();
        // This offset, that of the machine's zone for the given local time, stands only if the
        // text carries none.
        int offset = LocalUtcOffsetMinutes(local);
        // In "YYYY-MM-DDThh:mm:ss-03:00" the sign is at index 19, the hours at 20 and the minutes
        // at 23, so 25 characters are needed before these positions may be read.
        if (aTexto.size() >= 25 && (aTexto[19] == '+' || aTexto[19] == '-')) {
            offset = StrToInt(aTexto.substr(20, 2)) * 60 + StrToInt(aTexto.substr(23, 2));
            // The sign is applied to the whole sum: "-03:30" must give -210 minutes, not -180 + 30
            // = -150.
            if (aTexto[19] == '-') offset = -offset;
        }
        // UTC is local time minus offset: 23:58 at "-03:00" gains 180 minutes and becomes 02:58 of
        // the next day.
        return DateTimeToUnix(local) - int64_t{offset} * 60;
    }
    static int64_t UtcDoRelogio() {
        // The clock is read once, so the time and the offset taken from it belong to the same
        // moment.
        const TDateTime agora = Now();
        return DateTimeToUnix(agora) - int64_t{LocalUtcOffsetMinutes(agora)} * 60;
    }
};

// Exact, case-sensitive comparison, unlike NaLista; an empty value matches none of the lists used
// here, so negated tests reject an empty field.
bool Um(const std::string& aValor, std::initializer_list<const char*> aValores) {
    for (const char* v : aValores)
        if (aValor == v) return true;
    return false;
}

// ---- access key ----

ZEB_REGRA_DOCUMENTO(TzebNFeGA03, TRegraChave, kCampoRegistrado, "cDV_B23") {
    // Skips the three-character "NFe" prefix of the registered field and compares the check digit
    // carried in the key with the one in cDV_B23. Whether that digit is arithmetically right is
    // left to TzebNFeGB23.
    return Decodificar(Copy(Valor(FieldName()), 4, 44)).cDV != Valor("cDV_B23");
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB23, TRegraChave, "ID_A03") { return DVInvalido(ChaveDaNota()); }

ZEB_REGRA_DOCUMENTO(TzebNFeBA02_40_NT015_002, TRegraChave, "dhEmi_B09", "cUF_B02", "CNPJ_C02",
                    "mod_B06", "serie_B07", "nNF_B08", "tpEmis_B22", "cNF_B03", "NREF",
                    "refNFe_BA02") {
    // Rebuilds the note's own key from its fields, once before the walk, because the walk moves
    // only "NREF". A reference equal to this key means the note refers to itself.
    const std::string chave =
        CalculaChave(Valor("dhEmi_B09"), Valor("cUF_B02"), Valor("CNPJ_C02"), Valor("mod_B06"),
                     Valor("serie_B07"), Valor("nNF_B08"), Valor("tpEmis_B22"), Valor("cNF_B03"),
                     DiretorioLogErro());
    return !PercorrerGrupo("NREF", [&] { return Valor("refNFe_BA02") != chave; });
}

// ---- identification ----

ZEB_REGRA_DOCUMENTO(TzebNFeGB06, TRegraChave, "mod_B06") { return !Um(Valor("mod_B06"), {"55", "65"}); }

// Narrower than TzebNFeGB06: model "65" is refused here as well.
ZEB_REGRA_DOCUMENTO(TzebNFeGB06_1, TRegraChave, "mod_B06") { return Valor("mod_B06") != "55"; }

ZEB_REGRA_DOCUMENTO(TzebNFeGB07, TRegraChave, kCampoRegistrado) {
    const int serie = Campo(FieldName()).AsInteger();
    // Both ends belong to the reserved range, so 889 and 900 pass while 890 and 899 do not.
    return serie >= 890 && serie <= 899;
}

// Past and future dates are treated alike: a distance of 30 whole days passes, 31 does not.
ZEB_REGRA_DOCUMENTO(TzebNFeGB09, TRegraChave, kCampoRegistrado) { return ForaDe30Dias(FieldName()); }

ZEB_REGRA_DOCUMENTO(TzebNFeGB09_1_NT003_2012, TRegraChave, kCampoRegistrado, "tpEmis_B22") {
    // The same limit as TzebNFeGB09, but applied only to these emission types; with any other type
    // an old date passes.
    return ForaDe30Dias(FieldName()) && Um(Valor("tpEmis_B22"), {"1", "3", "6", "7"});
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB09_2, TRegraChave, kCampoRegistrado) {
    return MaisDe5MinutosAFrente(FieldName());
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB10_2, TRegraChave, "tpNF_B11", "dSaiEnt_B10", "dEmi_B09") {
    // Looks only at tpNF_B11 "1". The empty test comes before the date comparison so that an empty
    // exit date is never converted; equal days pass.
    return Valor("tpNF_B11") == "1" && !Valor("dSaiEnt_B10").empty() &&
           Dia("dEmi_B09") > Dia("dSaiEnt_B10");
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB10_3, TRegraChave, "tpNF_B11", "dhSaiEnt_B10", "dhEmi_B09") {
    // The counterpart of TzebNFeGB10_2 for the date-and-time fields. Dia drops the time, so an
    // exit earlier on the day of issue still passes.
    return Valor("tpNF_B11") == "1" && !Valor("dhSaiEnt_B10").empty() &&
           Dia("dhEmi_B09") > Dia("dhSaiEnt_B10");
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB10a, TRegraChave, "hSaiEnt_B10a", "dSaiEnt_B10") {
    // An exit time needs an exit date beside it; a date alone is fine.
    return !Valor("hSaiEnt_B10a").empty() && Valor("dSaiEnt_B10").empty();
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB12, TRegraChave, "cMunFG_B12") { return MunicipioInvalido("cMunFG_B12"); }

ZEB_REGRA_DOCUMENTO(TzebNFeGB12_1, TRegraChave, "cMunFG_B12", "cUF_B02") {
    return MunicipioForaDaUF("cMunFG_B12");
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB21_2, TRegraChave, "tpImp_B21") { return Um(Valor("tpImp_B21"), {"4", "5"}); }

ZEB_REGRA_DOCUMENTO(TzebNFeGB22, TRegraChave, "tpEmis_B22", "dhCont_B28", "xJust_B29") {
    // With emission type "1", either of the two fields being filled is enough to break the rule.
    return Valor("tpEmis_B22") == "1" && (!Valor("dhCont_B28").empty() || !Valor("xJust_B29").empty());
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB22_1, TRegraChave, "tpEmis_B22") { return Valor("tpEmis_B22") == "9"; }

ZEB_REGRA_DOCUMENTO(TzebNFeGB22_3, TRegraChave, "tpEmis_B22", "xJust_B29") {
    // The opposite demand to TzebNFeGB22: these types must carry a justification.
    return Um(Valor("tpEmis_B22"), {"3", "6", "7"}) && Valor("xJust_B29").empty();
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB25, TRegraChave, "finNFe_B25", "NREF") {
    return Valor("finNFe_B25") == "2" && NrefVazio();
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB25_3, TRegraChave, "finNFe_B25", "NREF") {
    // Same condition as TzebNFeGB25 in a class of its own, so a change to one does not reach the
    // other.
    return Valor("finNFe_B25") == "2" && NrefVazio();
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB25_1, TRegraChave, "finNFe_B25", "NREF") {
    // Together with TzebNFeGB25 this leaves exactly one reference as valid for finNFe_B25 "2":
    // zero fails there, two or more fail here.
    return Valor("finNFe_B25") == "2" && Grupo("NREF").RecordCount() > 1;
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB25_4, TRegraChave, "finNFe_B25", "NREF") {
    return Valor("finNFe_B25") == "2" && Grupo("NREF").RecordCount() > 1;
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB25_8, TRegraChave, "finNFe_B25", "NREF") {
    // Sets only the upper limit for finNFe_B25 "4"; having no reference at all is judged by
    // TzebNFeGB25_7.
    return Valor("finNFe_B25") == "4" && Grupo("NREF").RecordCount() > 1;
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB25_7, TRegraChave, "finNFe_B25", "NREF", "CFOP_I08") {
    // A note without references is let through only when CFOP_I08 is one of the listed codes:
    // "1202" passes, "5102" does not.
    return Valor("finNFe_B25") == "4" && NrefVazio() &&
           !Um(Valor("CFOP_I08"), {"1201", "1202", "1410", "1411", "5921", "6921"});
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB25b, TRegraChave, "indPres_B25b") { return Valor("indPres_B25b") == "4"; }

ZEB_REGRA_DOCUMENTO(TzebNFeGB26, TRegraChave, "procEmi_B26") { return !Um(Valor("procEmi_B26"), {"0", "3"}); }

ZEB_REGRA_DOCUMENTO(TzebNFeGB26_1, TRegraChave, "procEmi_B26", "tpEmis_B22") {
    // Complements TzebNFeGB26, which accepts only "0" and "3": for the values "1" and "2" this one
    // objects only when the emission type is not "1".
    return Um(Valor("procEmi_B26"), {"1", "2"}) && Valor("tpEmis_B22") != "1";
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB28, TRegraChave, "dhCont_B28", "dhEmi_B09|dEmi_B09") {
    // Leaves before any date is converted, since most checks below would otherwise read an empty
    // text.
    if (Valor("dhCont_B28").empty()) return false;
    switch (VersaoManual()) {
        case vm30:
        case vm40:
        case vm50: return Dia("dEmi_B09") < Dia("dhCont_B28");
        // Only vm50a has the issue field with a time, dhEmi_B09, and only it also limits how far
        // dhCont_B28 may lie ahead of the clock. In both branches an issue on the same day passes,
        // whatever the hours.
        case vm50a: return MaisDe5MinutosAFrente("dhCont_B28") || Dia("dhEmi_B09") < Dia("dhCont_B28");
        default: return false;
    }
}

ZEB_REGRA_DOCUMENTO(TzebNFeB09_30_NT015_002, TRegraChave, "dhEmi_B09") {
    // Only the calendar day of the limit counts, so a note issued on that very day passes whatever
    // its time.
    return VerificaDataAnterior(Valor("dhEmi_B09"), "2006-09-14T00:01:00-03:00");
}

// ---- referenced documents ----

ZEB_REGRA_DOCUMENTO(TzebNFeGB13, TRegraChave, "NREF", "refNFe_BA02|refNFe_B13") {
    const std::string campo = NomePorVersao("refNFe_BA02", "refNFe_B13");
    // A record without this key refers to its document in another way and passes. The visit
    // returns true for a good record, so the first wrong check digit stops the walk and the
    // negation reports it.
    return !PercorrerGrupo("NREF", [&] { return Valor(campo).empty() || !DVInvalido(Valor(campo)); });
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB13a_NT003_2013, TRegraChave, "NREF", "refNFe_B13") {
    return !PercorrerGrupo("NREF", [&] {
        // The model is taken from inside the referenced key, so a key of model "65" breaks the
        // rule even when its check digit is right.
        return Valor("refNFe_B13").empty() || Decodificar(Valor("refNFe_B13")).Modelo == "55";
    });
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB13b_NT003_2013, TRegraChave, "NREF", "refNFe_B13") {
    // With a single field the key itself is the identity, so two records with the same key count
    // as a repetition.
    return ReferenciaRepetida({"refNFe_B13"});
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB17, TRegraChave, "NREF", "CNPJ_BA06|CNPJ_B17") {
    const std::string campo = NomePorVersao("CNPJ_BA06", "CNPJ_B17");
    // CNPJInvalido does not judge an empty field, so references of other kinds pass; the text
    // "NULL" is not skipped here and goes to the validator.
    return !PercorrerGrupo("NREF", [&] { return !CNPJInvalido(campo); });
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB20_NT003_2013, TRegraChave, "NREF", "CNPJ_B17", "mod_B18", "serie_B19",
                    "nNF_B20") {
    // All four fields must agree: the same CNPJ, model and series with numbers "10" and "11" are
    // two different references.
    return ReferenciaRepetida({"CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20"});
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB20d, TRegraChave, "NREF", "CNPJ_BA13|CNPJ_B20d") {
    const std::string campo = NomePorVersao("CNPJ_BA13", "CNPJ_B20d");
    return !PercorrerGrupo("NREF", [&] { return !CNPJInvalido(campo); });
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB20e, TRegraChave, "NREF", "CPF_BA14|CPF_B20e") {
    const std::string campo = NomePorVersao("CPF_BA14", "CPF_B20e");
    return !PercorrerGrupo("NREF", [&] { return !CPFInvalido(campo); });
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB20ha_NT003_2013, TRegraChave, "NREF", "IE_B20f", "mod_B20g",
                    "serie_B20h", "nNF_B20ha") {
    // IE_B20f leads, so a record without it is never compared, even if its other three fields are
    // filled.
    return ReferenciaRepetida({"IE_B20f", "mod_B20g", "serie_B20h", "nNF_B20ha"});
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB20i, TRegraChave, "NREF", "refCTe_BA19|refCTe_B20i") {
    const std::string campo = NomePorVersao("refCTe_BA19", "refCTe_B20i");
    return !PercorrerGrupo("NREF", [&] { return Valor(campo).empty() || !DVInvalido(Valor(campo)); });
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB20ia_NT003_2013, TRegraChave, "NREF", "refCTe_B20i") {
    return !PercorrerGrupo("NREF", [&] {
        // The transport document's counterpart of TzebNFeGB13a_NT003_2013: the key in this field
        // must carry model "57".
        return Valor("refCTe_B20i").empty() || Decodificar(Valor("refCTe_B20i")).Modelo == "57";
    });
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB20m_NT003_2013, TRegraChave, "NREF", "mod_B20k", "nECF_B20l", "nCOO_B20m") {
    // A record takes part only when mod_B20k is filled; the same nCOO_B20m on another nECF_B20l is
    // no repetition.
    return ReferenciaRepetida({"mod_B20k", "nECF_B20l", "nCOO_B20m"});
}

// Under vm50a the layout 3.10 names, as GB13 and GB17 read them.
ZEB_REGRA_DOCUMENTO(TzebNFeGB25_2, TRegraChave, "finNFe_B25", "NREF", "CNPJ_C02", "refNFe_BA02|refNFe_B13",
                    "CNPJ_BA06|CNPJ_B17") {
    if (Valor("finNFe_B25") != "2") return false;
    const std::string chave = NomePorVersao("refNFe_BA02", "refNFe_B13");
    const std::string cnpj = NomePorVersao("CNPJ_BA06", "CNPJ_B17");
    // The issuer and the two field names do not change with the record, so they are settled once
    // before the walk.
    const std::string emitente = Valor("CNPJ_C02");
    return !PercorrerGrupo("NREF", [&] {
        // A mismatch in the key ends the walk at once; a matching or empty key still leaves the
        // separate CNPJ field to be checked, so a record with both must agree in both.
        if (!Valor(chave).empty() && Decodificar(Valor(chave)).CNPJ != emitente) return false;
        return Valor(cnpj).empty() || Valor(cnpj) == emitente;
    });
}

ZEB_REGRA_DOCUMENTO(TzebNFeGB25_3_NT003_2013, TRegraChave, "finNFe_B25", "NREF", "cUF_B02",
                    "refNFe_B13", "cUF_B15") {
    if (Valor("finNFe_B25") != "2") return false;
    const std::string uf = Valor("cUF_B02");
    return !PercorrerGrupo("NREF", [&] {
        const std::string chave = Valor("refNFe_B13");
        // A filled key decides alone by the state code inside it; cUF_B15 is looked at only in
        // records without a key, and a record with neither passes.
        if (!chave.empty()) return Decodificar(chave).cUF == uf;
        return Valor("cUF_B15").empty() || Valor("cUF_B15") == uf;
    });
}

}  // namespace

// Makes the classes above, which are local to this source, reachable by name from the factory. A
// new rule needs a line here or CriarRegraNFe raises for its name; the order of the lines does not
// set the order in which rules run, which CarregarLista receives separately.
std::vector<TzebClasseDeRegra> regras::ClassesChave() {
    return {
        ZEB_CLASSE(TzebNFeGA03, frChave),
        ZEB_CLASSE(TzebNFeGB23, frChave),
        ZEB_CLASSE(TzebNFeBA02_40_NT015_002, frChave),
        ZEB_CLASSE(TzebNFeGB06, frChave),
        ZEB_CLASSE(TzebNFeGB06_1, frChave),
        ZEB_CLASSE(TzebNFeGB07, frChave),
        ZEB_CLASSE(TzebNFeGB09, frChave),
        ZEB_CLASSE(TzebNFeGB09_1_NT003_2012, frChave),
        ZEB_CLASSE(TzebNFeGB09_2, frChave),
        ZEB_CLASSE(TzebNFeGB10_2, frChave),
        ZEB_CLASSE(TzebNFeGB10_3, frChave),
        ZEB_CLASSE(TzebNFeGB10a, frChave),
        ZEB_CLASSE(TzebNFeGB12, frChave),
        ZEB_CLASSE(TzebNFeGB12_1, frChave),
        ZEB_CLASSE(TzebNFeGB21_2, frChave),
        ZEB_CLASSE(TzebNFeGB22, frChave),
        ZEB_CLASSE(TzebNFeGB22_1, frChave),
        ZEB_CLASSE(TzebNFeGB22_3, frChave),
        ZEB_CLASSE(TzebNFeGB25, frChave),
        ZEB_CLASSE(TzebNFeGB25_1, frChave),
        ZEB_CLASSE(TzebNFeGB25_3, frChave),
        ZEB_CLASSE(TzebNFeGB25_4, frChave),
        ZEB_CLASSE(TzebNFeGB25_7, frChave),
        ZEB_CLASSE(TzebNFeGB25b, frChave),
        ZEB_CLASSE(TzebNFeGB26, frChave),
        ZEB_CLASSE(TzebNFeGB26_1, frChave),
        ZEB_CLASSE(TzebNFeGB28, frChave),
        ZEB_CLASSE(TzebNFeB09_30_NT015_002, frChave),
        ZEB_CLASSE(TzebNFeGB13, frChave),
        ZEB_CLASSE(TzebNFeGB13a_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB13b_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB17, frChave),
        ZEB_CLASSE(TzebNFeGB20_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB20d, frChave),
        ZEB_CLASSE(TzebNFeGB20e, frChave),
        ZEB_CLASSE(TzebNFeGB20ha_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB20i, frChave),
        ZEB_CLASSE(TzebNFeGB20ia_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB20m_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB25_2, frChave),
        ZEB_CLASSE(TzebNFeGB25_3_NT003_2013, frChave),
        ZEB_CLASSE(TzebNFeGB25_8, frChave),
    };
}

}  // namespace zeb
