#include "Quillbox/platform/ocr/TextRecognizer.h"

#include "Quillbox/platform/loader/SharedLibrary.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

// For the C interface's types only: the library is opened on the first recognition.
#include <tesseract/capi.h>

#include <cmath>
#include <memory>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcRecognition, "platform.ocr")

// Screen captures hold about 96 pixels per inch; without a figure Tesseract guesses and warns.
constexpr int captureResolution = 96;
// A baseline tilted less than this is read as straight and the line's box is used as it is. Below
// it the box still covers the line, while the engine's baseline of a straight line of kana and
// kanji, which sit on no baseline, tilts by up to about a degree.
constexpr double straightDegrees = 1.5;

// The script detection's data, which recognises nothing itself.
const QString detectionData = QStringLiteral("osd");
const QString english = QStringLiteral("eng");
const QString latin = QStringLiteral("Latin");
// The detection samples at most five times this many characters and needs half of it to say
// anything; its own default of 50 leaves a short capture such as one line of Japanese unread, and
// takes a second and more over a screenful of text.
constexpr const char *detectionCharacters = "10";
// Below this the detection's best script leads the next one by less than about 8 %; Cyrillic and
// Greek share so many shapes with Latin that clean text of either leads by 15 to 35 %.
constexpr float minScriptConfidence = 0.25F;
// A line read with less mean confidence than this in a script other than Latin may be Latin text.
constexpr float poorLineConfidence = 70;
// Room around a line read again, so that its edges are not cut.
constexpr int linePadding = 4;
// How many languages of one script are read at once; every one more slows the reading down.
constexpr qsizetype maxScriptLanguages = 4;

// ISO 639-1 codes to the names of Tesseract's data files.
const QHash<QString, QString> &engineNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("af"), QStringLiteral("afr")}, {QStringLiteral("am"), QStringLiteral("amh")},
        {QStringLiteral("ar"), QStringLiteral("ara")}, {QStringLiteral("as"), QStringLiteral("asm")},
        {QStringLiteral("az"), QStringLiteral("aze")}, {QStringLiteral("be"), QStringLiteral("bel")},
        {QStringLiteral("bg"), QStringLiteral("bul")}, {QStringLiteral("bn"), QStringLiteral("ben")},
        {QStringLiteral("bo"), QStringLiteral("bod")}, {QStringLiteral("bs"), QStringLiteral("bos")},
        {QStringLiteral("ca"), QStringLiteral("cat")}, {QStringLiteral("co"), QStringLiteral("cos")},
        {QStringLiteral("cs"), QStringLiteral("ces")}, {QStringLiteral("cy"), QStringLiteral("cym")},
        {QStringLiteral("da"), QStringLiteral("dan")}, {QStringLiteral("de"), QStringLiteral("deu")},
        {QStringLiteral("dv"), QStringLiteral("div")}, {QStringLiteral("el"), QStringLiteral("ell")},
        {QStringLiteral("en"), QStringLiteral("eng")}, {QStringLiteral("eo"), QStringLiteral("epo")},
        {QStringLiteral("es"), QStringLiteral("spa")}, {QStringLiteral("et"), QStringLiteral("est")},
        {QStringLiteral("eu"), QStringLiteral("eus")}, {QStringLiteral("fa"), QStringLiteral("fas")},
        {QStringLiteral("fi"), QStringLiteral("fin")}, {QStringLiteral("fo"), QStringLiteral("fao")},
        {QStringLiteral("fr"), QStringLiteral("fra")}, {QStringLiteral("fy"), QStringLiteral("fry")},
        {QStringLiteral("ga"), QStringLiteral("gle")}, {QStringLiteral("gd"), QStringLiteral("gla")},
        {QStringLiteral("gl"), QStringLiteral("glg")}, {QStringLiteral("gu"), QStringLiteral("guj")},
        {QStringLiteral("he"), QStringLiteral("heb")}, {QStringLiteral("hi"), QStringLiteral("hin")},
        {QStringLiteral("hr"), QStringLiteral("hrv")}, {QStringLiteral("ht"), QStringLiteral("hat")},
        {QStringLiteral("hu"), QStringLiteral("hun")}, {QStringLiteral("hy"), QStringLiteral("hye")},
        {QStringLiteral("id"), QStringLiteral("ind")}, {QStringLiteral("is"), QStringLiteral("isl")},
        {QStringLiteral("it"), QStringLiteral("ita")}, {QStringLiteral("ja"), QStringLiteral("jpn")},
        {QStringLiteral("jv"), QStringLiteral("jav")}, {QStringLiteral("jw"), QStringLiteral("jav")},
        {QStringLiteral("ka"), QStringLiteral("kat")}, {QStringLiteral("kk"), QStringLiteral("kaz")},
        {QStringLiteral("km"), QStringLiteral("khm")}, {QStringLiteral("kn"), QStringLiteral("kan")},
        {QStringLiteral("ko"), QStringLiteral("kor")}, {QStringLiteral("ku"), QStringLiteral("kmr")},
        {QStringLiteral("ky"), QStringLiteral("kir")}, {QStringLiteral("la"), QStringLiteral("lat")},
        {QStringLiteral("lb"), QStringLiteral("ltz")}, {QStringLiteral("lo"), QStringLiteral("lao")},
        {QStringLiteral("lt"), QStringLiteral("lit")}, {QStringLiteral("lv"), QStringLiteral("lav")},
        {QStringLiteral("mi"), QStringLiteral("mri")}, {QStringLiteral("mk"), QStringLiteral("mkd")},
        {QStringLiteral("ml"), QStringLiteral("mal")}, {QStringLiteral("mn"), QStringLiteral("mon")},
        {QStringLiteral("mr"), QStringLiteral("mar")}, {QStringLiteral("ms"), QStringLiteral("msa")},
        {QStringLiteral("mt"), QStringLiteral("mlt")}, {QStringLiteral("my"), QStringLiteral("mya")},
        {QStringLiteral("nb"), QStringLiteral("nor")}, {QStringLiteral("ne"), QStringLiteral("nep")},
        {QStringLiteral("nl"), QStringLiteral("nld")}, {QStringLiteral("nn"), QStringLiteral("nor")},
        {QStringLiteral("no"), QStringLiteral("nor")}, {QStringLiteral("oc"), QStringLiteral("oci")},
        {QStringLiteral("or"), QStringLiteral("ori")}, {QStringLiteral("pa"), QStringLiteral("pan")},
        {QStringLiteral("pl"), QStringLiteral("pol")}, {QStringLiteral("ps"), QStringLiteral("pus")},
        {QStringLiteral("pt"), QStringLiteral("por")}, {QStringLiteral("qu"), QStringLiteral("que")},
        {QStringLiteral("ro"), QStringLiteral("ron")}, {QStringLiteral("ru"), QStringLiteral("rus")},
        {QStringLiteral("sa"), QStringLiteral("san")}, {QStringLiteral("sd"), QStringLiteral("snd")},
        {QStringLiteral("si"), QStringLiteral("sin")}, {QStringLiteral("sk"), QStringLiteral("slk")},
        {QStringLiteral("sl"), QStringLiteral("slv")}, {QStringLiteral("sq"), QStringLiteral("sqi")},
        {QStringLiteral("sr"), QStringLiteral("srp")}, {QStringLiteral("su"), QStringLiteral("sun")},
        {QStringLiteral("sv"), QStringLiteral("swe")}, {QStringLiteral("sw"), QStringLiteral("swa")},
        {QStringLiteral("ta"), QStringLiteral("tam")}, {QStringLiteral("te"), QStringLiteral("tel")},
        {QStringLiteral("tg"), QStringLiteral("tgk")}, {QStringLiteral("th"), QStringLiteral("tha")},
        {QStringLiteral("ti"), QStringLiteral("tir")}, {QStringLiteral("tl"), QStringLiteral("tgl")},
        {QStringLiteral("to"), QStringLiteral("ton")}, {QStringLiteral("tr"), QStringLiteral("tur")},
        {QStringLiteral("tt"), QStringLiteral("tat")}, {QStringLiteral("ug"), QStringLiteral("uig")},
        {QStringLiteral("uk"), QStringLiteral("ukr")}, {QStringLiteral("ur"), QStringLiteral("urd")},
        {QStringLiteral("uz"), QStringLiteral("uzb")}, {QStringLiteral("vi"), QStringLiteral("vie")},
        {QStringLiteral("yi"), QStringLiteral("yid")}, {QStringLiteral("yo"), QStringLiteral("yor")},
    };
    return names;
}

// The scripts of the engine's languages that are not written in Latin letters, by the names the
// script detection gives them; every other language of engineNames() is written in Latin letters.
const QHash<QString, QString> &nonLatinScripts()
{
    static const QHash<QString, QString> scripts{
        {QStringLiteral("amh"), QStringLiteral("Ethiopic")},   {QStringLiteral("ara"), QStringLiteral("Arabic")},
        {QStringLiteral("asm"), QStringLiteral("Bengali")},    {QStringLiteral("bel"), QStringLiteral("Cyrillic")},
        {QStringLiteral("ben"), QStringLiteral("Bengali")},    {QStringLiteral("bod"), QStringLiteral("Tibetan")},
        {QStringLiteral("bul"), QStringLiteral("Cyrillic")},   {QStringLiteral("chi_sim"), QStringLiteral("Han")},
        {QStringLiteral("chi_tra"), QStringLiteral("Han")},    {QStringLiteral("div"), QStringLiteral("Thaana")},
        {QStringLiteral("ell"), QStringLiteral("Greek")},      {QStringLiteral("fas"), QStringLiteral("Arabic")},
        {QStringLiteral("guj"), QStringLiteral("Gujarati")},   {QStringLiteral("heb"), QStringLiteral("Hebrew")},
        {QStringLiteral("hin"), QStringLiteral("Devanagari")}, {QStringLiteral("hye"), QStringLiteral("Armenian")},
        {QStringLiteral("jpn"), QStringLiteral("Japanese")},   {QStringLiteral("kan"), QStringLiteral("Kannada")},
        {QStringLiteral("kat"), QStringLiteral("Georgian")},   {QStringLiteral("kaz"), QStringLiteral("Cyrillic")},
        {QStringLiteral("khm"), QStringLiteral("Khmer")},      {QStringLiteral("kir"), QStringLiteral("Cyrillic")},
        {QStringLiteral("kor"), QStringLiteral("Korean")},     {QStringLiteral("lao"), QStringLiteral("Lao")},
        {QStringLiteral("mal"), QStringLiteral("Malayalam")},  {QStringLiteral("mar"), QStringLiteral("Devanagari")},
        {QStringLiteral("mkd"), QStringLiteral("Cyrillic")},   {QStringLiteral("mon"), QStringLiteral("Cyrillic")},
        {QStringLiteral("mya"), QStringLiteral("Myanmar")},    {QStringLiteral("nep"), QStringLiteral("Devanagari")},
        {QStringLiteral("ori"), QStringLiteral("Oriya")},      {QStringLiteral("pan"), QStringLiteral("Gurmukhi")},
        {QStringLiteral("pus"), QStringLiteral("Arabic")},     {QStringLiteral("rus"), QStringLiteral("Cyrillic")},
        {QStringLiteral("san"), QStringLiteral("Devanagari")}, {QStringLiteral("sin"), QStringLiteral("Sinhala")},
        {QStringLiteral("snd"), QStringLiteral("Arabic")},     {QStringLiteral("srp"), QStringLiteral("Cyrillic")},
        {QStringLiteral("tam"), QStringLiteral("Tamil")},      {QStringLiteral("tat"), QStringLiteral("Cyrillic")},
        {QStringLiteral("tel"), QStringLiteral("Telugu")},     {QStringLiteral("tgk"), QStringLiteral("Cyrillic")},
        {QStringLiteral("tha"), QStringLiteral("Thai")},       {QStringLiteral("tir"), QStringLiteral("Ethiopic")},
        {QStringLiteral("uig"), QStringLiteral("Arabic")},     {QStringLiteral("ukr"), QStringLiteral("Cyrillic")},
        {QStringLiteral("urd"), QStringLiteral("Arabic")},     {QStringLiteral("yid"), QStringLiteral("Hebrew")},
    };
    return scripts;
}

// The script of one of the engine's languages; none for a name neither table knows.
std::optional<QString> languageScript(const QString &name)
{
    const auto found = nonLatinScripts().constFind(name);
    if (found != nonLatinScripts().constEnd())
        return *found;
    if (!engineNames().key(name).isEmpty())
        return latin;
    return std::nullopt;
}

// The detection counts kana, and hangul, apart from the pseudo-scripts of the languages they write,
// and Latin in black letter apart from Latin.
QString scriptFamily(const QString &script)
{
    if (script == QLatin1String("Hiragana") || script == QLatin1String("Katakana"))
        return QStringLiteral("Japanese");
    if (script == QLatin1String("Hangul"))
        return QStringLiteral("Korean");
    if (script == QLatin1String("Fraktur"))
        return latin;
    return script;
}

// Says each thing once in the process's life, whichever thread says it.
void logOnce(const QString &key, const QString &message)
{
    static QMutex mutex;
    static QSet<QString> said;
    const QMutexLocker locker(&mutex);
    if (said.contains(key))
        return;
    said.insert(key);
    qCWarning(lcRecognition).noquote() << message;
}

// The entry points of Tesseract's C interface that recognition uses, from the library opened on
// first use: it and what it depends on (Leptonica, the image codecs, libarchive, libcurl and
// theirs) are half of the libraries the program would otherwise load at start-up.
struct TesseractLibrary {
    decltype(&TessBaseAPICreate) create = nullptr;
    decltype(&TessBaseAPIDelete) destroy = nullptr;
    decltype(&TessBaseAPIInit2) init = nullptr;
    decltype(&TessBaseAPIGetAvailableLanguagesAsVector) availableLanguages = nullptr;
    decltype(&TessDeleteTextArray) deleteTextArray = nullptr;
    decltype(&TessDeleteText) deleteText = nullptr;
    decltype(&TessBaseAPISetVariable) setVariable = nullptr;
    decltype(&TessBaseAPISetImage) setImage = nullptr;
    decltype(&TessBaseAPISetSourceResolution) setSourceResolution = nullptr;
    decltype(&TessBaseAPISetRectangle) setRectangle = nullptr;
    decltype(&TessBaseAPISetPageSegMode) setPageSegMode = nullptr;
    decltype(&TessBaseAPIRecognize) recognize = nullptr;
    decltype(&TessBaseAPIDetectOrientationScript) detectOrientationScript = nullptr;
    decltype(&TessBaseAPIGetIterator) iterator = nullptr;
    decltype(&TessResultIteratorDelete) deleteIterator = nullptr;
    decltype(&TessResultIteratorGetPageIterator) pageIterator = nullptr;
    decltype(&TessResultIteratorNext) next = nullptr;
    decltype(&TessResultIteratorGetUTF8Text) text = nullptr;
    decltype(&TessResultIteratorConfidence) confidence = nullptr;
    decltype(&TessPageIteratorBoundingBox) boundingBox = nullptr;
    decltype(&TessPageIteratorBaseline) baseline = nullptr;
    void (*setMaxActiveLevels)(int) = nullptr;

    // Loaded on the first call; nullptr when the library or an entry point is missing (logged once).
    static const TesseractLibrary *shared()
    {
        return SharedLibrary::entryPoints<TesseractLibrary>(
            "libtesseract.so.5", "Text recognition", [](SharedLibrary &library, TesseractLibrary &api) {
                library.resolve(api.create, "TessBaseAPICreate");
                library.resolve(api.destroy, "TessBaseAPIDelete");
                library.resolve(api.init, "TessBaseAPIInit2");
                library.resolve(api.availableLanguages, "TessBaseAPIGetAvailableLanguagesAsVector");
                library.resolve(api.deleteTextArray, "TessDeleteTextArray");
                library.resolve(api.deleteText, "TessDeleteText");
                library.resolve(api.setVariable, "TessBaseAPISetVariable");
                library.resolve(api.setImage, "TessBaseAPISetImage");
                library.resolve(api.setSourceResolution, "TessBaseAPISetSourceResolution");
                library.resolve(api.setRectangle, "TessBaseAPISetRectangle");
                library.resolve(api.setPageSegMode, "TessBaseAPISetPageSegMode");
                library.resolve(api.recognize, "TessBaseAPIRecognize");
                library.resolve(api.detectOrientationScript, "TessBaseAPIDetectOrientationScript");
                library.resolve(api.iterator, "TessBaseAPIGetIterator");
                library.resolve(api.deleteIterator, "TessResultIteratorDelete");
                library.resolve(api.pageIterator, "TessResultIteratorGetPageIterator");
                library.resolve(api.next, "TessResultIteratorNext");
                library.resolve(api.text, "TessResultIteratorGetUTF8Text");
                library.resolve(api.confidence, "TessResultIteratorConfidence");
                library.resolve(api.boundingBox, "TessPageIteratorBoundingBox");
                library.resolve(api.baseline, "TessPageIteratorBaseline");
                // The OpenMP runtime Tesseract is built with, found among the libraries it loaded.
                library.resolve(api.setMaxActiveLevels, "omp_set_max_active_levels");
            });
    }
};

void logEngineFailureOnce(const QString &detail)
{
    logOnce(QStringLiteral("engine"), QStringLiteral("The text recognition engine cannot start: ") + detail);
}

// An engine that has read the data folder's list of languages and loaded none of them.
struct Engine {
    const TesseractLibrary *tesseract = TesseractLibrary::shared();
    TessBaseAPI *api = nullptr;
    QStringList available;
    bool started = false;

    Engine()
    {
        if (!tesseract) {
            logEngineFailureOnce(QStringLiteral("its library cannot be loaded"));
            return;
        }
        // Tesseract's OpenMP loops spin on every core; on a busy machine one recognition then takes
        // seconds instead of a fraction of one. Nothing else here uses OpenMP.
        tesseract->setMaxActiveLevels(0);
        api = tesseract->create();
        if (tesseract->init(api, nullptr, "", tesseract::OEM_LSTM_ONLY) != 0)
            return;
        if (char **names = tesseract->availableLanguages(api)) {
            for (char **name = names; *name; ++name)
                available.append(QString::fromUtf8(*name));
            tesseract->deleteTextArray(names);
        }
        // Without data there is nothing it could recognise with.
        started = !available.isEmpty();
    }
    ~Engine()
    {
        if (api)
            tesseract->destroy(api);
    }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;
};

// The line's text as the engine gives it, less the line breaks it ends with; empty where the
// iterator is on no line.
QString lineText(const Engine &engine, const TessResultIterator *iterator)
{
    char *utf8 = engine.tesseract->text(iterator, tesseract::RIL_TEXTLINE);
    if (!utf8)
        return QString();
    QString text = QString::fromUtf8(utf8);
    engine.tesseract->deleteText(utf8);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// The line's box; when its baseline is tilted, the rectangle turned by the baseline's angle that
// fills the box, centred on it.
RecognizedLine lineCorners(const Engine &engine, const TessPageIterator *iterator, QString text)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    engine.tesseract->boundingBox(iterator, tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
    const double width = right - left, height = bottom - top;
    RecognizedLine line{std::move(text), QPointF(left, top), QPointF(right, top), QPointF(right, bottom),
                        QPointF(left, bottom)};
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!engine.tesseract->baseline(iterator, tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2) || x2 == x1)
        return line;
    const double angle = std::atan2(double(y2 - y1), double(x2 - x1));
    if (std::abs(angle) * 180 / M_PI < straightDegrees)
        return line;
    // A rectangle of length L and height h turned by a fills a box of W = L|cos a| + h|sin a| by
    // H = L|sin a| + h|cos a|.
    const double c = std::abs(std::cos(angle)), s = std::abs(std::sin(angle)), det = c * c - s * s;
    if (det <= 0.1)
        return line;
    const double length = (width * c - height * s) / det, thickness = (height * c - width * s) / det;
    if (length <= 0 || thickness <= 0)
        return line;
    const QPointF centre((left + right) / 2.0, (top + bottom) / 2.0);
    const QPointF along(std::cos(angle) * length / 2, std::sin(angle) * length / 2);
    const QPointF down(-std::sin(angle) * thickness / 2, std::cos(angle) * thickness / 2);
    line.topLeft = centre - along - down;
    line.topRight = centre + along - down;
    line.bottomRight = centre + along + down;
    line.bottomLeft = centre - along + down;
    return line;
}

} // namespace

std::optional<QString> TextRecognizer::engineLanguage(const QString &code)
{
    const QString normalized = code.trimmed().replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
    const QString primary = normalized.section(QLatin1Char('-'), 0, 0);
    if (primary == QLatin1String("zh")) {
        const QString rest = normalized.mid(primary.size());
        const bool traditional = rest.contains(QLatin1String("hant")) || rest.contains(QLatin1String("-tw"))
            || rest.contains(QLatin1String("-hk")) || rest.contains(QLatin1String("-mo"));
        return traditional ? QStringLiteral("chi_tra") : QStringLiteral("chi_sim");
    }
    const auto found = engineNames().constFind(primary);
    if (found == engineNames().constEnd())
        return std::nullopt;
    return *found;
}

QStringList TextRecognizer::availableLanguages()
{
    const Engine engine;
    if (engine.api && !engine.started)
        logEngineFailureOnce(QStringLiteral("no language data found"));
    return engine.available;
}

QStringList TextRecognizer::scriptLanguages(const QString &script, const QStringList &available,
                                            const QStringList &preferred)
{
    const QString family = scriptFamily(script);
    QStringList names;
    const auto add = [&](const QString &name) {
        if (names.size() < maxScriptLanguages && name != english && !names.contains(name) && available.contains(name)
            && languageScript(name) == family)
            names.append(name);
    };
    for (const QString &name : preferred)
        add(name);
    for (const QString &name : available)
        add(name);
    if (family == latin && available.contains(english)) {
        if (names.size() == maxScriptLanguages)
            names.removeLast();
        names.append(english);
    }
    return names;
}

namespace {

// Checked against the list so that no name ever reaches the engine's file look-up unvetted.
bool vetted(const Engine &engine, const QStringList &languages)
{
    if (languages.isEmpty()) {
        qCWarning(lcRecognition) << "Text recognition needs at least one language";
        return false;
    }
    for (const QString &language : languages) {
        if (!engine.available.contains(language)) {
            qCWarning(lcRecognition).noquote() << "Text recognition refused an unknown language:" << language;
            return false;
        }
    }
    return true;
}

void setImage(const Engine &engine, const QImage &grey)
{
    engine.tesseract->setImage(engine.api, grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    engine.tesseract->setSourceResolution(engine.api, captureResolution);
}

// What the detection found: the languages to read with, and the script they write when it found one.
struct Detection {
    QStringList languages;
    std::optional<QString> script;
};

// The languages of the script the detection finds in the image; the fallback when it finds none it
// is sure of or none of that script's languages is installed.
Detection detect(Engine &engine, const QImage &grey, const QStringList &fallback)
{
    const QString reading = QStringLiteral("; reading with ") + fallback.join(QLatin1Char('+'));
    if (!engine.available.contains(detectionData)) {
        logOnce(QStringLiteral("no detection"),
                QStringLiteral("Text recognition cannot tell scripts apart without the osd data") + reading);
        return {fallback, std::nullopt};
    }
    if (engine.tesseract->init(engine.api, nullptr, detectionData.toUtf8().constData(), tesseract::OEM_TESSERACT_ONLY)
        != 0) {
        logEngineFailureOnce(QStringLiteral("the data of %1 cannot be loaded").arg(detectionData));
        return {fallback, std::nullopt};
    }
    engine.tesseract->setVariable(engine.api, "min_characters_to_try", detectionCharacters);
    setImage(engine, grey);
    const char *name = nullptr;
    float confidence = 0;
    // Too few characters give no answer at all; the name belongs to the engine's data.
    if (!engine.tesseract->detectOrientationScript(engine.api, nullptr, nullptr, &name, &confidence) || !name
        || confidence < minScriptConfidence) {
        logOnce(QStringLiteral("unsure"),
                QStringLiteral("Text recognition is not sure of a capture's script") + reading);
        return {fallback, std::nullopt};
    }
    const QString script = scriptFamily(QString::fromUtf8(name));
    const QStringList languages = TextRecognizer::scriptLanguages(script, engine.available, fallback);
    if (languages.isEmpty()) {
        logOnce(QStringLiteral("no data ") + script,
                QStringLiteral("Text recognition has no installed data for %1 text").arg(script) + reading);
        return {fallback, std::nullopt};
    }
    return {languages, script};
}

// One line as the engine read it, with its mean word confidence (0 to 100) and its box.
struct ReadLine {
    RecognizedLine line;
    float confidence = 0;
    QRect box;
};

// The lines the engine reads in the grey image, or only in the region when it is valid, with the
// languages; nothing when their data cannot be loaded.
std::optional<QList<ReadLine>> readLines(Engine &engine, const QImage &grey, const QStringList &languages,
                                         const QRect &region = QRect())
{
    const QByteArray joined = languages.join(QLatin1Char('+')).toUtf8();
    if (engine.tesseract->init(engine.api, nullptr, joined.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        logEngineFailureOnce(QStringLiteral("the data of %1 cannot be loaded").arg(QString::fromUtf8(joined)));
        return std::nullopt;
    }
    setImage(engine, grey);
    if (region.isValid())
        engine.tesseract->setRectangle(engine.api, region.x(), region.y(), region.width(), region.height());
    // A capture is a region the user chose around some text: read as one block, which also finds
    // tilted lines (the page layout modes miss a line turned by 8 degrees; the sparse-text mode
    // cuts lines into pieces).
    engine.tesseract->setPageSegMode(engine.api, tesseract::PSM_SINGLE_BLOCK);
    if (engine.tesseract->recognize(engine.api, nullptr) != 0) {
        qCWarning(lcRecognition) << "Text recognition failed on an image of" << grey.size();
        return QList<ReadLine>();
    }
    QList<ReadLine> lines;
    const auto deleteIterator = [&engine](TessResultIterator *iterator) { engine.tesseract->deleteIterator(iterator); };
    const std::unique_ptr<TessResultIterator, decltype(deleteIterator)> iterator(engine.tesseract->iterator(engine.api),
                                                                                 deleteIterator);
    if (!iterator)
        return lines;
    const TessPageIterator *page = engine.tesseract->pageIterator(iterator.get());
    do {
        // Where there is no line the text is none.
        QString text = lineText(engine, iterator.get());
        if (text.trimmed().isEmpty())
            continue;
        int left = 0, top = 0, right = 0, bottom = 0;
        engine.tesseract->boundingBox(page, tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
        lines.append({lineCorners(engine, page, std::move(text)),
                      engine.tesseract->confidence(iterator.get(), tesseract::RIL_TEXTLINE),
                      QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))});
    } while (engine.tesseract->next(iterator.get(), tesseract::RIL_TEXTLINE));
    return lines;
}

// The data of most scripts other than Latin reads Latin letters as letters of its own script, so a
// line of English in a Russian capture comes out as nonsense the engine is unsure of. Such lines
// are read again with English, whose reading replaces the first where the engine is surer of it.
void rereadLatinLines(Engine &engine, const QImage &grey, QList<ReadLine> &lines)
{
    for (ReadLine &line : lines) {
        if (line.confidence >= poorLineConfidence)
            continue;
        const QRect around
            = line.box.adjusted(-linePadding, -linePadding, linePadding, linePadding).intersected(grey.rect());
        const std::optional<QList<ReadLine>> again = readLines(engine, grey, {english}, around);
        if (!again || again->size() != 1 || again->constFirst().confidence <= line.confidence)
            continue;
        line.line.text = again->constFirst().line.text;
        line.confidence = again->constFirst().confidence;
    }
}

// The lines of the image read with the languages or, when it detects the script, with the
// languages of the script it finds there; the languages are vetted either way.
std::optional<QList<RecognizedLine>> recognized(const QImage &image, const QStringList &languages, bool detectScript)
{
    Engine engine;
    if (!engine.started) {
        if (engine.api)
            logEngineFailureOnce(QStringLiteral("no language data found"));
        return std::nullopt;
    }
    if (!vetted(engine, languages))
        return std::nullopt;
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return QList<RecognizedLine>();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const Detection detection = detectScript ? detect(engine, grey, languages) : Detection{languages, std::nullopt};
    std::optional<QList<ReadLine>> lines = readLines(engine, grey, detection.languages);
    if (!lines)
        return std::nullopt;
    if (detection.script && *detection.script != latin && engine.available.contains(english))
        rereadLatinLines(engine, grey, *lines);
    QList<RecognizedLine> recognizedLines;
    for (ReadLine &line : *lines)
        recognizedLines.append(std::move(line.line));
    return recognizedLines;
}

} // namespace

std::optional<QList<RecognizedLine>> TextRecognizer::recognize(const QImage &image, const QStringList &languages)
{
    return recognized(image, languages, false);
}

std::optional<QList<RecognizedLine>> TextRecognizer::recognizeInDetectedScript(const QImage &image,
                                                                               const QStringList &fallback)
{
    return recognized(image, fallback, true);
}

} // namespace quillbox
