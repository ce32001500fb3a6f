/*
 * Checks how locale names map to ANSI code pages and checks the per-page lower-case tables. One
 * test maps locale strings, with or without an encoding suffix or an @modifier, to code pages.
 * Another rebuilds every table entry from TCodePage decoding and Qt's Unicode case data and
 * compares all 256 bytes. A third pins single known entries, and the last lowers a buffer with
 * CharLowerBuffA under the process locale.
 */
#include "platform/SystemLowerCase.h"

#include "platform/CodePage.h"
#include "tests/controls/ControlsTests.h"

#include <QChar>
#include <QTest>

class TSystemLowerCaseTest : public QObject {
    Q_OBJECT

private slots:
    // The modifier can decide where the language alone cannot: sr_RS gives 1251 but sr_RS@latin
    // gives 1250. C, C.UTF-8, POSIX and the empty string all fall back to 1252, the same page as
    // English.
    void CodePageFollowsLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("codePage");
        QTest::newRow("Bulgarian") << "bg_BG.UTF-8" << 1251;
        QTest::newRow("Russian") << "ru_RU" << 1251;
        QTest::newRow("Ukrainian") << "uk_UA.UTF-8" << 1251;
        QTest::newRow("Serbian") << "sr_RS" << 1251;
        QTest::newRow("Serbian in Latin letters") << "sr_RS@latin" << 1250;
        QTest::newRow("Macedonian") << "mk_MK.UTF-8" << 1251;
        QTest::newRow("Belarusian") << "be_BY" << 1251;
        QTest::newRow("Greek") << "el_GR.UTF-8" << 1253;
        QTest::newRow("Turkish") << "tr_TR.UTF-8" << 1254;
        QTest::newRow("Hebrew") << "he_IL.UTF-8" << 1255;
        QTest::newRow("Arabic") << "ar_EG.UTF-8" << 1256;
        QTest::newRow("Lithuanian") << "lt_LT.UTF-8" << 1257;
        QTest::newRow("Latvian") << "lv_LV" << 1257;
        QTest::newRow("Estonian") << "et_EE" << 1257;
        QTest::newRow("Vietnamese") << "vi_VN" << 1258;
        QTest::newRow("Thai") << "th_TH.UTF-8" << 874;
        QTest::newRow("Czech") << "cs_CZ.UTF-8" << 1250;
        QTest::newRow("Polish") << "pl_PL" << 1250;
        QTest::newRow("Hungarian") << "hu_HU" << 1250;
        QTest::newRow("Slovak") << "sk_SK" << 1250;
        QTest::newRow("Slovenian") << "sl_SI" << 1250;
        QTest::newRow("Croatian") << "hr_HR" << 1250;
        QTest::newRow("Romanian") << "ro_RO" << 1250;
        QTest::newRow("Albanian") << "sq_AL" << 1250;
        QTest::newRow("English") << "en_US.UTF-8" << 1252;
        QTest::newRow("German") << "de_DE@euro" << 1252;
        QTest::newRow("C") << "C" << 1252;
        QTest::newRow("C.UTF-8") << "C.UTF-8" << 1252;
        QTest::newRow("POSIX") << "POSIX" << 1252;
        QTest::newRow("empty") << "" << 1252;
    }
    void CodePageFollowsLanguage() {
        QFETCH(QString, locale);
        QFETCH(int, codePage);
        QCOMPARE(AnsiCodePageOfLocale(locale.toStdString()), codePage);
    }

    // Every byte against Qt's Unicode case data: a letter maps to its lower
    // case when the code page holds it, every other byte to itself.
    void TableAgreesWithUnicode_data() {
        QTest::addColumn<int>("codePage");
        for (int page : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258})
            QTest::newRow(QByteArray::number(page).constData()) << page;
    }
    void TableAgreesWithUnicode() {
        QFETCH(int, codePage);
        const TCodePage& page = TCodePage::Get(codePage);
        const auto& table = LowerCaseTable(codePage);
        // The expected value starts as the byte itself and changes only when the decoded character
        // has a different Qt lower case that Encode turns into a byte decoding back to that same
        // lower case. A lower case the page cannot round-trip therefore leaves the byte unchanged.
        for (int b = 0; b < 256; ++b) {
            auto byte = static_cast<unsigned char>(b);
            char32_t c = page.Decode(byte);
            unsigned char expected = byte;
            // Qt leaves the capital I with dot as it is; its Unicode lower case is i.
            if (c == 0x130) continue;
            // Bytes that decode to U+FFFD, the replacement character, keep themselves. So do
            // characters above U+FFFF, since a QChar holds only one UTF-16 unit.
            if (c != 0xFFFD && c < 0x10000) {
                char32_t lower = QChar(static_cast<char16_t>(c)).toLower().unicode();
                auto encoded = static_cast<unsigned char>(page.Encode(lower));
                if (lower != c && page.Decode(encoded) == lower) expected = encoded;
            }
            // The message gives the byte, the table value and the expected value, each in hex and
            // two places wide.
            QVERIFY2(table[b] == expected, qPrintable(QString("byte %1: %2, expected %3")
                                                          .arg(b, 2, 16)
                                                          .arg(table[b], 2, 16)
                                                          .arg(expected, 2, 16)));
        }
    }

    void KnownPairs_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("lower");
        QTest::newRow("1251 A") << 1251 << 0xC0 << 0xE0;
        QTest::newRow("1251 Io") << 1251 << 0xA8 << 0xB8;
        QTest::newRow("1251 Ghe with upturn") << 1251 << 0xA5 << 0xB4;
        QTest::newRow("1251 Dje") << 1251 << 0x80 << 0x90;
        QTest::newRow("1251 Latin Q") << 1251 << int('Q') << int('q');
        QTest::newRow("1252 S caron") << 1252 << 0x8A << 0x9A;
        QTest::newRow("1252 Y diaeresis") << 1252 << 0x9F << 0xFF;
        QTest::newRow("1252 multiplication sign") << 1252 << 0xD7 << 0xD7;
        QTest::newRow("1252 sharp s") << 1252 << 0xDF << 0xDF;
        QTest::newRow("1253 Alpha tonos") << 1253 << 0xA2 << 0xDC;
        QTest::newRow("1253 Sigma") << 1253 << 0xD3 << 0xF3;
        QTest::newRow("1254 I dot") << 1254 << 0xDD << int('i');
        QTest::newRow("1254 I") << 1254 << int('I') << int('i');
        QTest::newRow("1250 L stroke") << 1250 << 0xA3 << 0xB3;
        QTest::newRow("1257 O stroke") << 1257 << 0xA8 << 0xB8;
        QTest::newRow("1258 U horn") << 1258 << 0xDD << 0xFD;
        QTest::newRow("1255 alef") << 1255 << 0xE0 << 0xE0;
    }
    void KnownPairs() {
        QFETCH(int, codePage);
        QFETCH(int, upper);
        QFETCH(int, lower);
        QCOMPARE(int(LowerCaseTable(codePage)[upper]), lower);
    }

    // The test run's locale is Bulgarian: Io is a letter of its code page,
    // while in 1252 the same byte is a diaeresis without case.
    void CharLowerBuffAUsesSystemCodePage() {
        // This check fails first when the run's locale does not give 1251, because the expected
        // bytes below hold only under that page.
        QCOMPARE(SystemAnsiCodePage(), 1251);
        std::string text = "\xA8\xCB\xCA\xC0 Mix 7";
        // CharLowerBuffA lowers the buffer in place and returns the number of bytes it handled;
        // ASCII letters are lowered too, while the space and the digit stay.
        QCOMPARE(CharLowerBuffA(text.data(), text.size()), text.size());
        QCOMPARE(text, std::string("\xB8\xEB\xEA\xE0 mix 7"));
    }
};

std::unique_ptr<QObject> CreateSystemLowerCaseTest() {
    return std::make_unique<TSystemLowerCaseTest>();
}

#include "SystemLowerCaseTest.moc"
