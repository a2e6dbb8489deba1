#include "text_encoding/reading_score.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qf {
namespace {

// The most frequent characters of Chinese text and names (the frequent words, the common
// family names, the characters given names are made of, the places of Taiwan, Hong Kong and
// China) in their Simplified and Traditional forms, with the Japanese forms of common names.
constexpr std::string_view kCommonHan =
    "一丁七万三上下不与世东两严个中丹为主丽么义之乐九也书乾了事二于云五井产京亮人仁从"
    "他付代以们件任伊会伟传但位佐体何余作你佳使來侯俊保信俭個們候倩偉做健傅傑傳儉儿元"
    "先光兒入內全兩八公六兰关其内円军冬冯几凤凯凱出分刘刚利到前剛劉力办加动勇動勤北区"
    "医區十千华南博卢原去县又及友反发叔取变口只叫可台史叶号司各合吉同名后向吕君听吳吴"
    "呂告员周命和品員哥哲唐問嘉嚴四回因园国國園在地圳址城基報士处夏外多大天头女好如妈"
    "妮妹姐姚姜姨娜娟婉婕婧婷媛媽子孔孙孟学孫學宁宇安宋完宏定宜实客室宮家實寧对将將對"
    "小少就尹屏岡峰島崎崔州工已市帅师帥带師帶常干平年幾广広庄店度廖廣建开式弟张張強强"
    "当彥彦彭往很後徐得從德心志怎思怡性总恩恵情惠想意感慧成我或战戰戴戶户所手才打把投"
    "报接提放政敏教数數文斌斎斯新方於施无日旭时昊明春是時晓晨智曉更書曹曾最會月有朋望"
    "期本朱机李村杜条来杨杰東松林果柯校株样桂桃桜梁梅梓條森楊楠楼榮様樂樓樣橋機次欣欧"
    "歐正此步武段每毛气氣水江汤汪沈沒没沢法波泽洋洪活流浜浩海涛涵淑深清渡温港游湖湯湾"
    "溫满滿潘澎澤澳濤瀚灣点為無然熊燕爸物特玉王现玲珍珠現理琪琳琴瑜瑞瑤瑶璐生產用田由"
    "电町番當發白百的盧目直相省看県真着睿知石研磊礼社祥福禮秀秋种科秦程種穎站竹第等简"
    "範簡系紀紅結給經縣總红纪经结给罗羅美義翁翔老者而聽肖胡能自臺與色艳艷芬花芳苏英范"
    "荣莉莊莎莫莲華萍萬葉著董蒋蓉蓝蓮蔡蔣薇薛藍藤蘇蘭處號行街表袁被裡西要覃見见解計許"
    "話詹認誠說論謝譚變计认许论诚话说谢谭谷豐貴賀資賈賴贵贺贾资赖走赵起超趙路身車軍軒"
    "輝车轩辉辦辺过近还这进连這通連週進過道還邓那邱邵邹郎郑郝部郭都鄒鄧鄭醫里重野金鈴"
    "銀銘錢鍾鐘鑫钟钱铭银長长門閆開間關门闫问间阳阿陆陈陳陶陸陽隆难雄雅難雪雲雷電霞静"
    "靜面韋韓韦韩領頭顧顾领颖風风飛飞香馨馬馮駅马體高魏鳳鴻鵬鸿鹏麗麼黃黄黎點龍龔龙龚";

// The most frequent Hangul syllables of Korean text and names.
constexpr std::string_view kCommonHangul =
    "가강개거것게결경고공과곽관광교구국권그금기김까나남내노누는니님다대던데도동되든들"
    "때또라래러런렇려렸로록론류르른를름릉리릴림립마만말망맞매머며면명몇모목못몽묘무문"
    "물뭐므미민바박밖반받발밤방배백버번법변병보복본봉뵙부북분불브블비빈빛빠사산살삼상"
    "새생서석선설섭성세센셨소속손송수숙순술숭스슬습승시식신실심십씨아악안알암앞애야약"
    "양얘어억언엄업없엇었에엔엘여역연열염영예오옥온올와완왕외요욕용우운울웅원월웨위유"
    "윤으은을음응의이익인일임입있자작잔잘잠잡장재저적전절점접정제조족존종좋좌죄주준줄"
    "중즈즉즐증지직진질짐집짓징차착찬찰참창찾채책처천철첫청체초촌총최추축춘출충취측층"
    "치친칠침카칼커컴코콘크큰클키타탁탄탈탐탑태택터테토통투트특틀티팀파판팔패퍼페편평"
    "포폰표푸품풍프플피필하학한할함합항해핵햇했행향허헌험혀혁현협형혜호혹혼홍화확환활"
    "황회획효후훈휘휴흐흑흔흘흥희히힘";

char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = length == 1   ? c
                  : length == 2 ? (c & 0x1F)
                  : length == 3 ? (c & 0x0F)
                                : (c & 0x07);
    for (int k = 1; k < length && i + k < text.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

std::vector<char32_t> sortedCodePoints(std::string_view utf8) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < utf8.size();) points.push_back(nextCodePoint(utf8, i));
    std::sort(points.begin(), points.end());
    return points;
}

bool isHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}
bool isKana(char32_t c) { return c >= 0x3041 && c <= 0x30FF; }
bool isLatinLetter(char32_t c) {
    return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF);
}
bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isCyrillic(char32_t c) { return c >= 0x400 && c <= 0x4FF; }
bool isGreek(char32_t c) { return c >= 0x386 && c <= 0x3FF; }
bool isThai(char32_t c) { return c >= 0xE01 && c <= 0xE5B; }
bool isThaiConsonant(char32_t c) { return c >= 0xE01 && c <= 0xE2E; }
// Vowels and tone marks written over, under or after a consonant.
bool isThaiFollower(char32_t c) {
    return c == 0xE30 || c == 0xE31 || (c >= 0xE32 && c <= 0xE3A) || c == 0xE45 ||
           (c >= 0xE47 && c <= 0xE4E);
}
bool isThaiLeadingVowel(char32_t c) { return c >= 0xE40 && c <= 0xE44; }

// Upper or lower case of a Cyrillic or Greek letter; 0 for neither.
int caseOf(char32_t c) {
    if ((c >= 0x410 && c <= 0x42F) || (c >= 0x400 && c <= 0x40F) || (c >= 0x391 && c <= 0x3AB) ||
        c == 0x386 || (c >= 0x388 && c <= 0x38F)) {
        return 1;
    }
    if ((c >= 0x430 && c <= 0x45F) || (c >= 0x3AC && c <= 0x3CE)) return 2;
    return 0;
}

// A word of a cased alphabet spelled as words are: all lower case, all upper case, or a
// capital followed by lower case, and at least two letters long.
bool wellCased(const std::vector<char32_t>& word) {
    if (word.size() < 2) return false;
    bool upperRest = true, lowerRest = true;
    for (std::size_t i = 1; i < word.size(); ++i) {
        upperRest = upperRest && caseOf(word[i]) == 1;
        lowerRest = lowerRest && caseOf(word[i]) == 2;
    }
    return lowerRest || (upperRest && caseOf(word[0]) == 1);
}

double scoreOfSymbol(char32_t c) {
    if (c <= 0x9F || (c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFD || (c >= 0xF0000)) return -4;
    switch (c) {
        case 0xA0:
        case 0xA9:
        case 0xAB:
        case 0xAE:
        case 0xB0:
        case 0xB7:
        case 0xBB:
        case 0xA3:
        case 0x20AC:
            return 0;
        default:
            break;
    }
    if (c >= 0x3000 && c <= 0x303F) return 2;  // CJK punctuation: 、。「」
    if ((c >= 0x2010 && c <= 0x206F) || (c >= 0xFF01 && c <= 0xFF5E)) return 1;
    if (c >= 0xFF61 && c <= 0xFF9F) return 1;  // halfwidth katakana of old Japanese phones
    return -1;
}

}  // namespace

bool isCommonHan(char32_t c) {
    static const std::vector<char32_t> common = sortedCodePoints(kCommonHan);
    return std::binary_search(common.begin(), common.end(), c);
}

bool isCommonHangul(char32_t c) {
    static const std::vector<char32_t> common = sortedCodePoints(kCommonHangul);
    return std::binary_search(common.begin(), common.end(), c);
}

double readingScore(std::string_view utf8, std::size_t eightBitBytes) {
    std::vector<char32_t> points;
    points.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) points.push_back(nextCodePoint(utf8, i));
    double score = 0;
    std::vector<char32_t> word;
    for (std::size_t i = 0; i < points.size();) {
        const char32_t c = points[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (isHan(c)) {
            score += isCommonHan(c) ? 4 : (c >= 0x4E00 && c <= 0x9FFF ? 0 : -1);
            ++i;
        } else if (isKana(c)) {
            score += 2;
            ++i;
        } else if (c >= 0xAC00 && c <= 0xD7A3) {
            score += isCommonHangul(c) ? 4 : -0.5;
            ++i;
        } else if (isLatinLetter(c)) {
            // A run of accented letters, which in words of Latin script stands beside plain ones
            // and is short.
            std::size_t end = i;
            while (end < points.size() && isLatinLetter(points[end])) ++end;
            const bool besidePlain = (i > 0 && isAsciiLetter(points[i - 1])) ||
                                     (end < points.size() && isAsciiLetter(points[end]));
            const double each = besidePlain && end - i <= 3 ? 2 : -0.5;
            score += each * static_cast<double>(end - i);
            i = end;
        } else if (isCyrillic(c) || isGreek(c)) {
            word.clear();
            std::size_t end = i;
            while (end < points.size() && (isCyrillic(points[end]) || isGreek(points[end]))) {
                word.push_back(points[end++]);
            }
            score += (wellCased(word) ? 2 : -0.5) * static_cast<double>(word.size());
            i = end;
        } else if (isThai(c)) {
            // Spelled as Thai is: a leading vowel before a consonant, a follower after a
            // consonant or after one follower.
            const char32_t before = i > 0 ? points[i - 1] : 0;
            const char32_t after = i + 1 < points.size() ? points[i + 1] : 0;
            bool fits = true;
            if (isThaiFollower(c)) {
                fits = isThaiConsonant(before) ||
                       (isThaiFollower(before) && i > 1 && isThaiConsonant(points[i - 2]));
            } else if (isThaiLeadingVowel(c)) {
                fits = isThaiConsonant(after);
            }
            score += fits ? 2 : -3;
            ++i;
        } else if ((c >= 0x5D0 && c <= 0x5EA) || (c >= 0x621 && c <= 0x64A)) {
            const bool inWord =
                (i > 0 && points[i - 1] >= 0x5D0 && points[i - 1] <= 0x64A) ||
                (i + 1 < points.size() && points[i + 1] >= 0x5D0 && points[i + 1] <= 0x64A);
            score += inWord ? 1 : -0.5;
            ++i;
        } else {
            score += scoreOfSymbol(c);
            ++i;
        }
    }
    return eightBitBytes == 0 ? 0.0 : score / static_cast<double>(eightBitBytes);
}

}  // namespace qf
