/*
 * Checks how help topic text is assembled and how topic IDs are validated. build_help_text turns
 * each ID into a block of a title line plus "What is this?", "Why it matters" and "What to do
 * next" lines, adds a technical note only when asked and only if the topic has one, and joins
 * blocks with one blank line. The panel ID lists and REQUIRED_HELP_TOPIC_IDS must agree with
 * HELP_TOPICS, and unknown IDs raise UnknownHelpTopicError.
 */
#include "support/text.h"
#include "workflows/help_topics.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace norvale;

class TestHelpTopics final : public QObject {
    Q_OBJECT

private slots:
    // Three rows cover one topic: its note left out, its note asked for and added on a final line,
    // and notes asked for on a topic that has none, which yields only the four base lines.
    void help_text_of_one_topic_data() {
        QTest::addColumn<QString>("topic_id");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QString>("expected");
        const QString sha_lines =
            u"Digital Fingerprint (SHA-256)\n"
            "What is this? Norvale uses SHA-256 to create a unique digital fingerprint for each file.\n"
            "Why it matters: If file contents change, the fingerprint normally changes too.\n"
            "What to do next: Use saved-record checks to detect content changes over time."_s;
        QTest::newRow("note left out") << u"verify.sha256"_s << false << sha_lines;
        QTest::newRow("note included")
            << u"verify.sha256"_s << true
            << sha_lines +
                   u"\nTechnical note: SHA-256 helps detect byte changes but does not by itself prove "
                   "trust, safety, or authorship."_s;
        QTest::newRow("topic without a note")
            << u"check.fail"_s << true
            << u"FAIL\nWhat is this? FAIL means one or more enabled requirements were not met.\n"
               "Why it matters: These findings block readiness for the selected profile.\n"
               "What to do next: Fix failed items and rerun the check."_s;
    }
    void help_text_of_one_topic() {
        QFETCH(QString, topic_id);
        QFETCH(bool, notes);
        QFETCH(QString, expected);
        QCOMPARE(build_help_text({topic_id}, notes), expected);
    }

    // Splitting on "\n\n" must give exactly two blocks in the given order, with no trailing
    // newline. An empty ID list gives an empty QString.
    void topics_are_separated_by_one_empty_line_in_the_given_order() {
        const QString text = build_help_text({u"check.warn"_s, u"check.pass"_s});
        const QStringList blocks = text.split(u"\n\n"_s);
        QCOMPARE(blocks.size(), 2);
        QVERIFY(blocks[0].startsWith(u"WARN\nWhat is this? WARN means"_s));
        QVERIFY(blocks[1].startsWith(u"PASS\nWhat is this? PASS means"_s));
        QVERIFY(!text.endsWith(u'\n'));
        QCOMPARE(build_help_text({}), QString());
    }

    // With notes on, the verify panel and the compare panel each contribute exactly one technical
    // note, and each panel has its own note.
    void verify_panel_carries_only_the_sha256_note() {
        const QString text = build_help_text(VERIFY_PAGE_HELP_TOPIC_IDS, true);
        QCOMPARE(text.count(u"Technical note:"_s), 1);
        QVERIFY(text.contains(u"\nTechnical note: SHA-256 helps detect byte changes"_s));
        // The compare panel has the rename note and no other.
        const QString compare = build_help_text(COMPARE_PAGE_HELP_TOPIC_IDS, true);
        QCOMPARE(compare.count(u"Technical note:"_s), 1);
        QVERIFY(compare.contains(u"Technical note: This is a content-based candidate"_s));
    }

    // Requires the list to be as long as HELP_TOPICS and strictly increasing after case folding,
    // with code points compared. That also rules out two IDs that differ only in case. Each ID
    // must then resolve to a topic carrying that same ID.
    void required_ids_are_every_topic_in_folded_order() {
        QCOMPARE(qsizetype(REQUIRED_HELP_TOPIC_IDS.size()), qsizetype(HELP_TOPICS.size()));
        for (qsizetype i = 1; i < REQUIRED_HELP_TOPIC_IDS.size(); ++i) {
            QVERIFY2(compare_code_points(fold_case(REQUIRED_HELP_TOPIC_IDS[i - 1]),
                                         fold_case(REQUIRED_HELP_TOPIC_IDS[i])) < 0,
                     qPrintable(REQUIRED_HELP_TOPIC_IDS[i]));
        }
        for (const QString& id : REQUIRED_HELP_TOPIC_IDS) {
            QCOMPARE(get_help_topic(id).topic_id, id);
        }
    }

    // Each panel list must be non-empty and may name only IDs from the required list.
    void every_panel_names_known_topics() {
        for (const QStringList* panel :
             {&CHECK_PAGE_HELP_TOPIC_IDS, &CHECK_RESULT_HELP_TOPIC_IDS, &CHECK_RECEIPT_HELP_TOPIC_IDS,
              &VERIFY_PAGE_HELP_TOPIC_IDS, &COMPARE_PAGE_HELP_TOPIC_IDS, &PROFILES_PAGE_HELP_TOPIC_IDS}) {
            QVERIFY(!panel->isEmpty());
            for (const QString& id : *panel) {
                QVERIFY2(REQUIRED_HELP_TOPIC_IDS.contains(id), qPrintable(id));
            }
        }
    }

    void unknown_topic_is_refused() {
        QVERIFY_THROWS_EXCEPTION(UnknownHelpTopicError, get_help_topic(u"check.nothing"_s));
        // The second call expects a throw for a list whose second ID differs from a known ID only
        // in case.
        QVERIFY_THROWS_EXCEPTION(UnknownHelpTopicError, build_help_text({u"check.pass"_s, u"CHECK.PASS"_s}));
    }
};

// Creates a QCoreApplication with no GUI and runs the slots.
QTEST_GUILESS_MAIN(TestHelpTopics)
#include "test_help_topics.moc"
