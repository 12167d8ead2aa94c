#include "Quillbox/platform/ocr/TextRecognizer.h"

#include <QHash>
#include <QLoggingCategory>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcRecognition, "platform.ocr")

// Screen captures hold about 96 pixels per inch; without a figure Tesseract guesses and warns.
constexpr int captureResolution = 96;
// A baseline tilted less than this is read as straight and the line's box is used as it is.
constexpr double straightDegrees = 0.5;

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

// An engine that has read the data folder's list of languages and loaded none of them.
struct Engine {
    std::unique_ptr<tesseract::TessBaseAPI> api = std::make_unique<tesseract::TessBaseAPI>();
    QStringList available;
    bool started = false;

    Engine()
    {
        // Tesseract's OpenMP loops spin on every core; on a busy machine one recognition then takes
        // seconds instead of a fraction of one. Nothing else here uses OpenMP.
        omp_set_max_active_levels(0);
        if (api->Init(nullptr, "", tesseract::OEM_LSTM_ONLY) != 0)
            return;
        std::vector<std::string> names;
        api->GetAvailableLanguagesAsVector(&names);
        for (const std::string &name : names)
            available.append(QString::fromStdString(name));
        // Without data there is nothing it could recognise with.
        started = !available.isEmpty();
    }
};

void logEngineFailureOnce(const QString &detail)
{
    static std::atomic_bool logged = false;
    if (!logged.exchange(true))
        qCWarning(lcRecognition).noquote() << "The text recognition engine cannot start:" << detail;
}

// The line's text as the engine gives it, less the line breaks it ends with.
QString lineText(const tesseract::ResultIterator &iterator)
{
    const std::unique_ptr<char[]> utf8(iterator.GetUTF8Text(tesseract::RIL_TEXTLINE));
    QString text = utf8 ? QString::fromUtf8(utf8.get()) : QString();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// The line's box; when its baseline is tilted, the rectangle turned by the baseline's angle that
// fills the box, centred on it.
RecognizedLine lineCorners(const tesseract::ResultIterator &iterator, QString text)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    iterator.BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
    const double width = right - left, height = bottom - top;
    RecognizedLine line{std::move(text), QPointF(left, top), QPointF(right, top), QPointF(right, bottom),
                        QPointF(left, bottom)};
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!iterator.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2) || x2 == x1)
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
    if (!engine.started)
        logEngineFailureOnce(QStringLiteral("no language data found"));
    return engine.available;
}

std::optional<QList<RecognizedLine>> TextRecognizer::recognize(const QImage &image, const QStringList &languages)
{
    Engine engine;
    if (!engine.started) {
        logEngineFailureOnce(QStringLiteral("no language data found"));
        return std::nullopt;
    }
    if (languages.isEmpty()) {
        qCWarning(lcRecognition) << "Text recognition needs at least one language";
        return std::nullopt;
    }
    // Checked against the list so that no name ever reaches the engine's file look-up unvetted.
    for (const QString &language : languages) {
        if (!engine.available.contains(language)) {
            qCWarning(lcRecognition).noquote() << "Text recognition refused an unknown language:" << language;
            return std::nullopt;
        }
    }
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return QList<RecognizedLine>();
    const QByteArray joined = languages.join(QLatin1Char('+')).toUtf8();
    if (engine.api->Init(nullptr, joined.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        logEngineFailureOnce(QStringLiteral("the data of %1 cannot be loaded").arg(QString::fromUtf8(joined)));
        return std::nullopt;
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    engine.api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    engine.api->SetSourceResolution(captureResolution);
    // A capture is a region the user chose around some text: read as one block, which also finds
    // tilted lines (the page layout modes miss a line turned by 8 degrees; the sparse-text mode
    // cuts lines into pieces).
    engine.api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    if (engine.api->Recognize(nullptr) != 0) {
        qCWarning(lcRecognition) << "Text recognition failed on an image of" << image.size();
        return QList<RecognizedLine>();
    }
    QList<RecognizedLine> lines;
    const std::unique_ptr<tesseract::ResultIterator> iterator(engine.api->GetIterator());
    if (!iterator)
        return lines;
    do {
        if (iterator->Empty(tesseract::RIL_TEXTLINE))
            continue;
        QString text = lineText(*iterator);
        if (text.trimmed().isEmpty())
            continue;
        lines.append(lineCorners(*iterator, std::move(text)));
    } while (iterator->Next(tesseract::RIL_TEXTLINE));
    return lines;
}

} // namespace quillbox
