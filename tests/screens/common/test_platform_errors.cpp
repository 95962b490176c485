/*
 * Checks the Russian and English texts that the platform error and title functions return, and the
 * colour given to a profile status. Each test slot runs once per row that its "_data" partner has
 * added, and reads the row's columns back by name. For errors, a text cell is first turned into a
 * CallError, which then goes to the short or the full text function in both languages. The colour
 * test also switches the shared isDark flag, so it compares under both themes.
 */
#include "screens/common/platform_errors.h"

#include "kit/ds.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Selects the function under test: brief stands for platformErrorText, full for
// platformErrorTextFull. The value travels through the test table as an int.
enum class Fn { brief, full };

// One expected answer for one error cell. The pointers refer to string literals, so rows can be
// copied freely and nothing has to be released.
struct Row {
    Fn fn;
    // "<none>": no answer; "<refused>": a refusal without a code; anything else the refusal's code.
    const char* error;
    // Holds UTF-8 bytes, so it has to go through QString::fromUtf8 before it is compared.
    const char* ru;
    const char* en;
};

// Expected when a refusal carries a code that the function asked doesn't know, including an empty
// code.
constexpr const char* somethingRu = "Не удалось. Попробуйте ещё раз.";
constexpr const char* somethingEn = "Something went wrong.";
// Expected both when there was no answer at all and when a refusal came without a code, so the two
// cases must read the same to the user.
constexpr const char* noLinkRu = "Нет связи с сервером. Это доступно только при подключении к серверу Ulvo.";
constexpr const char* noLinkEn = "No connection to the Ulvo server.";

// "already_reported" is here and in the full table with different English texts: "You have already
// reported this." here, "Already reported." there. Merging the two entries would break one of the
// checks.
const Row shortRows[] = {
    {Fn::brief, "forbidden", "Недостаточно прав.", "Not allowed."},
    {Fn::brief, "blocked", "Переписка и запись здесь недоступны.", "Messages and booking aren't available here."},
    {Fn::brief, "already_reported", "Вы уже пожаловались на это.", "You have already reported this."},
    {Fn::brief, "objectionable_content", "Уберите оскорбительные слова и попробуйте снова.",
     "Please remove abusive words and try again."},
    {Fn::brief, "documents_missing", "Загрузите все обязательные документы.", "Upload every required document."},
    {Fn::brief, "profile_type_required", "Выберите вид деятельности.", "Choose the type of business."},
    {Fn::brief, "unsupported_document_type", "Подходят PDF, JPG или PNG.", "PDF, JPG or PNG only."},
    {Fn::brief, "document_too_large", "Файл больше 10 МБ.", "The file is over 10 MB."},
    {Fn::brief, "invitation_expired", "Срок приглашения истёк. Попросите прислать новое.",
     "The invitation has expired."},
    {Fn::brief, "invitation_accepted", "Приглашение уже принято.", "Already accepted."},
    {Fn::brief, "promo_not_found", "Такого промокода нет.", "No such promo code."},
    {Fn::brief, "promo_inactive", "Промокод сейчас не действует.", "The code is not active."},
    {Fn::brief, "promo_expired", "Срок промокода истёк.", "The code has expired."},
    {Fn::brief, "promo_not_started", "Промокод ещё не начал действовать.", "The code has not started yet."},
    {Fn::brief, "promo_not_applicable", "Промокод не подходит.", "The code does not apply."},
    {Fn::brief, "promo_limit_reached", "Промокод закончился.", "The code is used up."},
    {Fn::brief, "promo_already_used", "Вы уже использовали этот промокод.", "You have used this code."},
};

// Besides its own check, a row here normally yields a second one through the short function, so a
// code added here is also expected to be unknown there.
const Row fullRows[] = {
    {Fn::full, "already_reported", "Вы уже пожаловались на это.", "Already reported."},
    {Fn::full, "profile_deleted", "Профиль удалён. Его можно восстановить в разделе «Мои профили».",
     "The profile is deleted. Restore it in My profiles."},
    {Fn::full, "restore_expired", "Срок восстановления закончился.", "The restore period is over."},
    {Fn::full, "already_submitted", "Профиль уже на проверке.", "The profile is already being checked."},
    {Fn::full, "already_approved", "Профиль уже подтверждён.", "The profile is already approved."},
    {Fn::full, "profile_suspended", "Профиль приостановлен администратором.", "The profile is suspended by the admin."},
    {Fn::full, "categories_required", "Укажите хотя бы одну специализацию.", "Add at least one speciality."},
    {Fn::full, "city_required", "Укажите город.", "Enter the city."},
    {Fn::full, "client_consent_required", "Отметьте согласие клиента или уберите отметку «на фото есть клиент».",
     "Mark the client's consent."},
    {Fn::full, "portfolio_full", "В портфолио уже 60 работ.", "The portfolio is full."},
    {Fn::full, "branch_has_history",
     "У филиала есть история (записи, отзывы, сотрудники). Его можно только закрыть в архив.",
     "The branch has history; archive it."},
    {Fn::full, "main_salon", "Главный салон нельзя закрыть или удалить.", "The main salon stays."},
    {Fn::full, "has_future_bookings", "Есть будущие записи. Перенесите или отмените их.", "There are upcoming visits."},
    {Fn::full, "last_owner", "У организации должен остаться владелец.", "The owner stays."},
    {Fn::full, "offline_mode", "Это работает только с сервером Ulvo. Сейчас приложение работает на данных этого устройства.",
     "This needs the Ulvo server."},
};

// Cases that the two tables above don't produce themselves: codes read across tables, unknown
// codes, and errors without a code.
const Row crossRows[] = {
    // The full function knows every code of the short one.
    {Fn::full, "promo_expired", "Срок промокода истёк.", "The code has expired."},
    {Fn::full, "forbidden", "Недостаточно прав.", "Not allowed."},
    // The short function reads "offline_mode" from the full table.
    {Fn::brief, "offline_mode", "Это работает только с сервером Ulvo. Сейчас приложение работает на данных этого устройства.",
     "This needs the Ulvo server."},
    {Fn::brief, "unheard_of", somethingRu, somethingEn},
    {Fn::full, "unheard_of", somethingRu, somethingEn},
    {Fn::brief, "", somethingRu, somethingEn},
    {Fn::full, "", somethingRu, somethingEn},
    // Codes are matched exactly.
    {Fn::brief, "Forbidden", somethingRu, somethingEn},
    {Fn::brief, "<refused>", noLinkRu, noLinkEn},
    {Fn::full, "<refused>", noLinkRu, noLinkEn},
    {Fn::brief, "<none>", noLinkRu, noLinkEn},
    {Fn::full, "<none>", noLinkRu, noLinkEn},
};

// Builds the error that a table cell describes. The two markers are handled first, because
// whatever is left is passed on as a literal code.
CallError errorOf(const QString& cell)
{
    if (cell == u"<none>")
        return CallError::noConnection();
    if (cell == u"<refused>")
        return CallError::refusal(std::nullopt);
    // An empty cell also ends here and becomes a refusal whose code is "", which is not the same
    // as no code: the rows expect the general failure text for "", but the no-connection text for
    // "<refused>".
    return CallError::refusal(cell);
}

// The texts come separately from the row so that a caller can reuse a row's code with other
// expected texts. The row's own ru and en are not read here, which is why they may be null.
void addRow(const Row& r, const char* ru, const char* en)
{
    // The prefix keeps row names apart when one code is tried through both functions, as with
    // "short promo_expired" and "full promo_expired".
    const char* fn = r.fn == Fn::brief ? "short" : "full";
    QTest::addRow("%s %s", fn, r.error) << int(r.fn) << QString::fromUtf8(r.error) << QString::fromUtf8(ru)
                                        << QString::fromUtf8(en);
}

} // namespace

class TestPlatformErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorTexts_data()
    {
        // Column names and types must match the QFETCH lines in errorTexts, and the values must be
        // streamed in this same order.
        QTest::addColumn<int>("fn");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        for (const Row& r : shortRows)
            addRow(r, r.ru, r.en);
        for (const Row& r : fullRows) {
            addRow(r, r.ru, r.en);
            // Through the short function the full table's codes are unknown, but for these two.
            const QString code = QString::fromUtf8(r.error);
            // For example, "city_required" gives "full city_required" with its own text and "short
            // city_required" with the general one. The two codes left out have a real short text,
            // checked by shortRows and crossRows. The 15 full rows thus add 28 checks.
            if (code != u"offline_mode" && code != u"already_reported")
                addRow({Fn::brief, r.error, nullptr, nullptr}, somethingRu, somethingEn);
        }
        for (const Row& r : crossRows)
            addRow(r, r.ru, r.en);
    }

    void errorTexts()
    {
        QFETCH(int, fn);
        QFETCH(QString, error);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        // Both functions must keep the same signature, since the choice yields a single function
        // pointer. Its second argument picks the language: true for Russian, false for English.
        const auto text = Fn(fn) == Fn::brief ? platformErrorText : platformErrorTextFull;
        QCOMPARE(text(errorOf(error), true), ru);
        QCOMPARE(text(errorOf(error), false), en);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        // Each row holds the function key, the status or role, then both texts. "null" is the
        // plain word, not a null string, and stands for an unknown value: statuses then fall back
        // to "Expired", roles to "Master". "APPROVED" shows that case matters. "rejected" differs
        // in Russian between verification and profile, so those rows can't be shared.
        const char* rows[][4] = {
            {"verification", "not_submitted", "Не подана", "Not submitted"},
            {"verification", "draft", "Черновик", "Draft"},
            {"verification", "pending_review", "На проверке", "Pending review"},
            {"verification", "under_review", "Проверяется", "Under review"},
            {"verification", "approved", "Подтверждён", "Approved"},
            {"verification", "rejected", "Отклонена", "Rejected"},
            {"verification", "needs_correction", "Нужны исправления", "Needs correction"},
            {"verification", "suspended", "Приостановлен", "Suspended"},
            {"verification", "null", "Истекла", "Expired"},
            {"verification", "", "Истекла", "Expired"},
            {"verification", "APPROVED", "Истекла", "Expired"},
            {"profile", "active", "Активен", "Active"},
            {"profile", "deleted", "Удалён", "Deleted"},
            {"profile", "pending", "На проверке", "Pending review"},
            {"profile", "rejected", "Отклонён", "Rejected"},
            {"profile", "under_review", "Проверяется", "Under review"},
            {"profile", "draft", "Черновик", "Draft"},
            {"profile", "null", "Истекла", "Expired"},
            {"role", "owner", "Владелец", "Owner"},
            {"role", "manager", "Управляющий", "Manager"},
            {"role", "branch_admin", "Администратор филиала", "Branch admin"},
            {"role", "staff", "Мастер", "Master"},
            {"role", "null", "Мастер", "Master"},
        };
        for (const auto& r : rows)
            QTest::addRow("%s %s", r[0], r[1]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1])
                                               << QString::fromUtf8(r[2]) << QString::fromUtf8(r[3]);
    }

    void titles()
    {
        QFETCH(QString, which);
        QFETCH(QString, value);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        // Any key other than the first two ends at roleTitle, so a mistyped key in the table would
        // test the wrong function.
        const auto title = which == u"verification" ? verificationTitle
                           : which == u"profile"    ? profileStatusTitle
                                                    : roleTitle;
        QCOMPARE(title(value, true), ru);
        QCOMPARE(title(value, false), en);
    }

    void statusColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("colour");
        for (const char* s : {"active", "approved"})
            QTest::addRow("%s", s) << QString::fromUtf8(s) << u"green"_s;
        for (const char* s : {"rejected", "suspended", "deleted"})
            QTest::addRow("%s", s) << QString::fromUtf8(s) << u"red"_s;
        for (const char* s : {"draft", "not_submitted"})
            QTest::addRow("%s", s) << QString::fromUtf8(s) << u"blue"_s;
        // Orange is also expected for a status that isn't recognised, which the word "null"
        // checks.
        for (const char* s : {"pending", "pending_review", "under_review", "needs_correction", "null"})
            QTest::addRow("%s", s) << QString::fromUtf8(s) << u"orange"_s;
    }

    void statusColours()
    {
        QFETCH(QString, status);
        QFETCH(QString, colour);
        for (const bool dark : {false, true}) {
            // Set before either colour is asked for, so that the expected and the actual colour
            // are both taken under the same theme.
            isDark = dark;
            // The colour is looked up by name here rather than stored in the table, because rows
            // are built once, before the theme is switched. Any name but the first three means
            // orange.
            const QColor expected = colour == u"green" ? DS::green()
                                    : colour == u"red" ? DS::red()
                                    : colour == u"blue" ? DS::blue()
                                                        : DS::orange();
            QCOMPARE(profileStatusColor(status), expected);
        }
        // The flag outlives this call, so a passing row hands the light setting on to the next.
        isDark = false;
    }
};

// Supplies main() with the application object and runs the slots. The moc output is included after
// it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestPlatformErrors)
#include "test_platform_errors.moc"
