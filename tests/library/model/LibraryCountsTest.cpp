/*
 * Checks that the counts fetched from the store equal those of the library with every row
 * assembled. Each case empties the store, fills it, counts it both ways, and turns both results
 * into text of one form, so that a failure shows the lines that differ. The full assembly is the
 * reference, which means a change to its rules for joining, keys or facets has to be made in the
 * store's counts too. A text search is the exception: the counts give no answer for it.
 */
#include "Quillbox/library/model/LibraryCounts.h"
#include "LibraryStoreFixture.h"

#include <functional>

using namespace quillbox;

namespace {

class LibraryCountsTest : public test::LibraryStoreFixture
{
protected:
    // Returns nothing because ASSERT_FALSE can only be used in a void function. A failure there
    // leaves this function, not the test that called it.
    static void clearLibrary()
    {
        for (const RecentWord &word : context().fetch<RecentWord>().objects)
            context().remove(word);
        for (const Word &word : context().fetch<Word>().objects)
            context().remove(word);
        // The removals above are saved together here, and a true result means that the save
        // failed.
        ASSERT_FALSE(context().save());
    }

    // What the sidebar and the list's count show: the store's counts, or those of every row assembled.
    static std::string shown(qsizetype all, qsizetype saved, const QHash<QString, int> &tagCounts,
                             const QList<QString> &tagNames,
                             const std::function<qsizetype(const LibraryFilter &)> &listed)
    {
        QStringList lines{QStringLiteral("all %1").arg(all), QStringLiteral("saved %1").arg(saved)};
        for (const QString &facet : LibraryDataAssembly::sortedFacets(tagCounts))
            lines.append(QStringLiteral("facet %1: %2").arg(facet).arg(tagCounts.value(facet)));
        lines.append(QStringLiteral("tags ") + QStringList(tagNames).join(QLatin1Char(',')));
        // A hash has no fixed order, so the facets are sorted to make the lines of both texts come
        // out alike.
        const QList<QString> facets = LibraryDataAssembly::sortedFacets(tagCounts);
        for (const Mac_LibraryScope scope : {Mac_LibraryScope::all, Mac_LibraryScope::saved}) {
            // The inner braces make one empty set, which stands for the list without a tag filter.
            QList<QSet<QString>> filters{{}};
            for (const QString &facet : facets)
                filters.append({facet});
            // Two facets at once match entries that have either. An entry with both must be
            // counted once, which adding up the single counts would get wrong.
            if (facets.size() > 1)
                filters.append({facets.first(), facets.last()});
            for (const QSet<QString> &tags : filters) {
                const LibraryFilter filter{scope, tags, QString()};
                lines.append(QStringLiteral("listed %1 [%2]: %3")
                                 .arg(scope == Mac_LibraryScope::all ? "all" : "saved")
                                 .arg(QStringList(tags.values()).join(QLatin1Char(',')))
                                 .arg(listed(filter)));
            }
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_F(LibraryCountsTest, TheStoreCountsWhatEveryRowAssembledShows)
{
    struct Case {
        const char *name;
        std::function<void()> fill;
    };
    const Case cases[] = {
        {"empty", [] {}},
        {"saved words only, tagged and not",
         [] {
             addSaved({"cat", "Katze"}, 1, R"(["Pets"])");
             addSaved({"dog", "Hund"}, 2, R"(["Pets","loud"])");
             addSaved({"tree", "Baum"}, 3);
         }},
        {"a recent word of a saved translation is one entry in All, with both records' tags",
         [] {
             // Three entries in All (cat, sun, moon) and two in Saved. "Pets" and "pets" meet on
             // the joined entry and are one tag there.
             addSaved({"cat", "Katze"}, 1, R"(["Pets"])");
             addRecent({"cat", "Katze"}, 5, R"(["pets","Trip"])");
             addRecent({"sun", "Sonne"}, 6, R"(["Trip"])");
             addSaved({"moon", "Mond"}, 7);
         }},
        {"the newest recent word of a translation gives its tags; an older one is not listed",
         [] {
             addRecent({"cat", "Katze"}, 1, R"(["old"])");
             addRecent({"cat", "Katze"}, 2, R"(["new"])");
             addSaved({"cat", "Katze"}, 3);
         }},
        {"two saved words of one key: the oldest joins the recent word, the newer is in Saved only",
         [] {
             // All has three entries: the recent "cat" joined with the older saved word, and both
             // saved "dog" words, as no recent word stands for them. Saved has four. So "older"
             // counts twice and "newer" once.
             addSaved({"cat", "Katze"}, 1, R"(["older"])");
             addSaved({"cat", "Katze"}, 2, R"(["newer"])");
             addRecent({"cat", "Katze"}, 3);
             addSaved({"dog", "Hund"}, 4, R"(["older"])");
             addSaved({"dog", "Hund"}, 5, R"(["newer"])");
         }},
        {"language names are facets, shared with a tag of the same name, and unknown codes upper-cased",
         [] {
             // "cat" has German both as its tag and as its target language but counts once for it.
             // With "dog" that makes two, and the two spellings of "Café" also count together as
             // two.
             addSaved({"cat", "Katze"}, 1, R"(["German"])");
             addSaved({"chat", "gato", "fr", "es"}, 2, R"(["Café"])");
             addRecent({"hi", "hola", "xx", "es"}, 3, R"(["Cafe\u0301"])");
             addSaved({"dog", "Hund"}, 4, R"(["Tag","tag"])");
         }},
        {"a recent word and a saved word of one translation spelled decomposed and composed",
         [] {
             addSaved({"Caf\u00e9", "Kaffee"}, 1, R"(["drinks"])");
             addRecent({"Cafe\u0301", "Kaffee"}, 2, R"(["Trip"])");
         }},
        {"a saved word without a key is in Saved only; records lacking a text make no entry",
         [] {
             addSaved({"", "leer"}, 1, R"(["blank"])");
             Word untexted = addSaved({"cat", "Katze"}, 2, R"(["gone"])");
             // The row is stored complete and then loses its text, so its tag "gone" is still in
             // the store and must be kept out of the counts.
             untexted.targetWord.reset();
             context().update(untexted);
             ASSERT_FALSE(context().save());
             RecentWord recent = addRecent({"dog", "Hund"}, 3, R"(["gone"])");
             recent.sourceCode.reset();
             context().update(recent);
             ASSERT_FALSE(context().save());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        c.fill();
        const LibraryData every = data();
        // The fetch can come back without counts, so this is checked before they are read.
        const std::optional<LibraryCounts> counts = LibraryCounts::fetch(context());
        ASSERT_TRUE(counts);
        // A filter without a count is shown as -1, which no list size can equal, so it fails the
        // comparison instead of passing unseen.
        EXPECT_EQ(shown(counts->allCount(), counts->savedCount(), counts->tagCounts(), counts->tagNames(),
                        [&](const LibraryFilter &filter) { return counts->listedCount(filter).value_or(-1); }),
                  shown(every.allEntries.size(), every.savedEntries.size(), every.tagCounts, every.tagNames,
                        [&](const LibraryFilter &filter) {
                            return LibraryDataAssembly::visibleEntries(every, filter).positions.size();
                        }));
    }
}

TEST_F(LibraryCountsTest, ASearchIsLeftToTheRows)
{
    addSaved({"cat", "Katze"}, 1);
    const std::optional<LibraryCounts> counts = LibraryCounts::fetch(context());
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->listedCount({Mac_LibraryScope::saved, {}, QStringLiteral("  \n")}), 1) << "blank is no search";
    // "ca" would match "cat", yet the answer is no value instead of a number. A caller has to
    // count the matching rows itself.
    EXPECT_EQ(counts->listedCount({Mac_LibraryScope::saved, {}, QStringLiteral("ca")}), std::nullopt);
}

} // namespace
