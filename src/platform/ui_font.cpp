#include <platform/ui_font.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRawFont>
#include <QtEndian>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>

namespace qnd {

namespace {

constexpr std::string_view kPreferredFamily = "IPAPGothic";
// Pan-CJK families come in one form per language, named by a suffix; the
// Japanese form draws kanji as Japanese writes them.
constexpr std::string_view kJapaneseForm = " JP";
constexpr std::array<std::string_view, 4> kOtherLanguageForms{" HK", " KR", " SC", " TC"};
// What the windows' text is: Japanese, in a gothic (sans-serif) face.
constexpr const char* kFontconfigRequest = "sans-serif:lang=ja";
constexpr const char* kJapanese = "ja";

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsOtherLanguageForm(std::string_view family)
{
    return std::any_of(kOtherLanguageForms.begin(), kOtherLanguageForms.end(),
                       [family](std::string_view form) { return EndsWith(family, form); });
}

template <typename Fits>
const FaceOffer* FirstJapanese(const std::vector<FaceOffer>& offers, Fits fits)
{
    auto found = std::find_if(offers.begin(), offers.end(), [&fits](const FaceOffer& offer) {
        return offer.coversJapanese && fits(std::string_view(offer.family));
    });
    return found == offers.end() ? nullptr : &*found;
}

struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetFree {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

FaceOffer OfferOf(FcPattern* font)
{
    FaceOffer offer;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
        offer.family = reinterpret_cast<const char*>(family);
    FcLangSet* languages = nullptr;
    FcBool outline = FcFalse;
    offer.coversJapanese =
        FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch &&
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(kJapanese)) == FcLangEqual &&
        FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline == FcTrue;
    return offer;
}

// OS/2 table fields, big-endian signed 16-bit values.
constexpr int kTypoAscenderOffset = 68;
constexpr int kTypoDescenderOffset = 70;

int TableShort(const QByteArray& table, int offset)
{
    return static_cast<qint16>(qFromBigEndian<quint16>(table.constData() + offset));
}

} // namespace

std::string ChooseJapaneseFamily(const std::vector<FaceOffer>& offers)
{
    const FaceOffer* chosen =
        FirstJapanese(offers, [](std::string_view family) { return family == kPreferredFamily; });
    if (chosen == nullptr) {
        chosen = FirstJapanese(
            offers, [](std::string_view family) { return EndsWith(family, kJapaneseForm); });
    }
    if (chosen == nullptr) {
        chosen = FirstJapanese(
            offers, [](std::string_view family) { return !IsOtherLanguageForm(family); });
    }
    // A Chinese or Korean form still draws Japanese better than boxes do.
    if (chosen == nullptr)
        chosen = FirstJapanese(offers, [](std::string_view) { return true; });
    return chosen == nullptr ? std::string() : chosen->family;
}

std::vector<FaceOffer> JapaneseFaceOffers()
{
    std::vector<FaceOffer> offers;
    std::unique_ptr<FcPattern, PatternFree> request(
        FcNameParse(reinterpret_cast<const FcChar8*>(kFontconfigRequest)));
    if (!request)
        return offers;
    FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
    FcDefaultSubstitute(request.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FontSetFree> sorted(
        FcFontSort(nullptr, request.get(), FcFalse, nullptr, &result));
    if (!sorted)
        return offers;
    for (int i = 0; i < sorted->nfont; ++i) {
        FaceOffer offer = OfferOf(sorted->fonts[i]);
        bool seen = std::any_of(offers.begin(), offers.end(), [&offer](const FaceOffer& known) {
            return known.family == offer.family;
        });
        if (!offer.family.empty() && !seen)
            offers.push_back(std::move(offer));
    }
    return offers;
}

QString JapaneseUiFamily()
{
    // Sorting every installed face costs about half a millisecond, and each
    // window asks at its creation: the answer holds for the run, as Qt's
    // font database does.
    static const QString family = [] {
        const std::string chosen = ChooseJapaneseFamily(JapaneseFaceOffers());
        const QString named = QString::fromStdString(chosen);
        return !chosen.empty() && QFontDatabase::hasFamily(named) ? named : QFont().family();
    }();
    return family;
}

QFont JapaneseUiFont(const QString& family, int pixelSize, bool bold)
{
    QFont font(family);
    // A pixel size, not a point size, so that the character height does not
    // follow the screen's resolution; full hinting puts the glyph advances on
    // whole pixels, so a measured width is the width that gets drawn.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferMatch);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

double EmBoxAscent(const QFont& font)
{
    const QByteArray os2 = QRawFont::fromFont(font, QFontDatabase::Japanese).fontTable("OS/2");
    if (os2.size() >= kTypoDescenderOffset + 2) {
        const int ascender = TableShort(os2, kTypoAscenderOffset);
        const int descender = TableShort(os2, kTypoDescenderOffset);
        if (ascender > 0 && descender <= 0)
            return static_cast<double>(ascender) / (ascender - descender);
    }
    // A face without typographic metrics: its line ascent and descent,
    // squeezed into the cell.
    const QFontMetricsF metrics(font);
    const double line = metrics.ascent() + metrics.descent();
    return line > 0 ? metrics.ascent() / line : 1.0;
}

int CellBaseline(const QFont& font)
{
    return CellBaseline(font.pixelSize(), EmBoxAscent(font));
}

int CellBaseline(int pixelSize, double emBoxAscent)
{
    return static_cast<int>(std::lround(pixelSize * emBoxAscent));
}

} // namespace qnd
