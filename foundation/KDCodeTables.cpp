/*
 * Turns the numbers of site categories, messages, user levels and week days into text. Categories
 * and messages are searched row by row in constant tables, because their numbers have gaps; levels
 * and days index an array directly, so their range is checked first. A number without an entry
 * gives a fallback text, not an error. The stream operators at the end write a category to a log
 * line as its number and a level as its text. Nothing here changes after it is built, so calls may
 * come in any order.
 */
#include "KDCodeTables.h"

#include <cstddef>

namespace KD {
namespace {

// One site category. The id is stored because a row's position does not give it: 8 is missing, so
// id 9 is the ninth row, at index 8. Rows can be added anywhere in the table.
struct CategoryRow
{
    // Must be unique, as the search stops at the first match and a second row with the same id
    // would never be found.
    int id;
    const char *name;
    // French text for display. It does not identify a category: 46 and 113 are both "Violence", 39
    // and 114 both "Réseaux sociaux".
    const char *label;
};

// Some symbolic names keep their historical spelling ("ALCOHOL_TOBACO",
// "INSTANST_MESSAGE"): other components know the categories by them.
const CategoryRow kCategories[] = {
    {0, "UNKNOWN", "Sites non catégorisés par le Tutelio"},
    {1, "ADVERTISING_POPUP", "Messages s'affichant sur certains sites Internet"},
    {2, "ALCOHOL_TOBACO", "Alcool et tabac"},
    {3, "ANONYMOUS", "Anonymiseurs"},
    {4, "ART", "Arts"},
    {5, "ENTERPRISE", "Entreprises"},
    {6, "TRANSPORT", "Transports"},
    {7, "CHAT", "Sites de discussion en ligne"},
    {9, "FORUM", "Forums et newsgroups"},
    {10, "HACKED_SITES", "Sites compromis"},
    {11, "INFORMATION_TECHNOLOGY", "Informatique et technologie"},
    {12, "ILLEGAL_ACTIVITY", "Activités illégales"},
    {13, "ONLINE_DATING", "Rencontres et petites annonces personnelles"},
    {14, "DRIVERS_SHAREWARES", "Drivers, sharewares et freewares"},
    {15, "EDUCATION", "Enseignement"},
    {16, "ENTERTAINMENT", "Divertissement"},
    {17, "FINANCE", "Finance"},
    {18, "GAMBLING", "Jeux d'argent"},
    {19, "GAMES", "Jeux"},
    {20, "ADMINISTRATION", "Administration"},
    {21, "HATRED_INTOLERANCE", "Haine et intolérance"},
    {22, "HEALTH_MEDICINE", "Santé et médecine"},
    {23, "DRUGS", "Drogues"},
    {24, "JOB_SEARCH", "Recherche d'emploi"},
    {26, "AUDIO_VIDEO", "Diffusion audio et vidéo"},
    {27, "INFORMATION_PORTALS", "Sites d'actualités"},
    {28, "NON_PROFIT_ORGNIZATION", "Organisations à but non lucratif et ONG"},
    {29, "NUDITY", "Nudité"},
    {30, "PERSONAL_SITES", "Sites personnels"},
    {31, "PHISING_FRAUD", "Phishing et escroquerie"},
    {32, "POLITIC", "Politique"},
    {33, "PORNOGRAPHY", "Pornographie"},
    {34, "REAL_ESTATE", "Immobilier"},
    {35, "RELIGION", "Religion"},
    {36, "RESTAURANT", "Restaurants"},
    {37, "SEARCH_ENGINE", "Moteur de recherche et portails"},
    {38, "COMMERCE", "Commerce"},
    {39, "SOCIAL_NETWORK", "Réseaux sociaux"},
    {40, "SPAM", "Spam"},
    {41, "SPORT", "Sports"},
    {42, "MALICIOUS_CODE", "Code malveillant"},
    {44, "ONLINE_TRANSLATION", "Traduction en ligne"},
    {45, "TRAVELLING", "Voyages"},
    {46, "VIOLENCE", "Violence"},
    {47, "WEAPON", "Armes"},
    {48, "WEBMAIL", "Webmail, etc"},
    {49, "GENERAL", "Général"},
    {50, "LEISURE_RECREATION", "Loisirs et détente"},
    {61, "BOTNET", "Botnets"},
    {62, "SECT", "Sectes"},
    {63, "FASHION", "Mode et beauté"},
    {64, "GREETING_CARD", "Cartes de vœux"},
    {65, "HACKING", "Piratage"},
    {67, "ILLEGAL_SOFTWARE", "Logiciels illégaux"},
    {68, "SHARING_IMAGE", "Partage d'images"},
    {69, "IT_SECURITY", "Sécurité informatique"},
    {70, "INSTANST_MESSAGE", "Messageries instantanées"},
    {71, "NETWORK_ERROR", "Erreurs réseau"},
    {72, "PARKING_AREA", "Domaines parkés"},
    {73, "P2P", "Peer-to-peer"},
    {74, "PRIVATE_IP", "Adresses IP privées"},
    {75, "EXAM_CHEAT", "Triche aux examens"},
    {76, "SEXUAL_EDUCATION", "Éducation sexuelle"},
    {77, "TASTELESS_SITE", "Sites de mauvais goût"},
    {78, "CHILD_ABUSE", "Images d'enfants battus"},
    {100, "PARENT_NEWS_PORTAL", "Portails d'actualité"},
    {101, "PARENT_OTHERS", "Autres sites internet"},
    {102, "PARENT_CHATS", "Chat, messageries instantanées, blogs"},
    {103, "PARENT_RISKS", "Comportements à risque"},
    {104, "PARENT_POPUP", "Publicités & pop-up"},
    {105, "PARENT_UNKNOWN", "Sites inconnus"},
    {106, "PARENT_MESSENGER", "Messageries"},
    {107, "PARENT_SEARCH", "Moteurs de recherche"},
    {111, "PARENT_SEX", "Sexe"},
    {112, "PARENT_MALICIOUS", "Sites malveillants"},
    {113, "PARENT_VIOLENCE", "Violence"},
    {114, "PARENT_SOCIAL_NETWORK", "Réseaux sociaux"},
};

// Returns a pointer into the constant table, valid for the program's life, or null when no row has
// the id. Callers must test for null: id 8 passes every row and ends there.
const CategoryRow *findCategory(int id)
{
    for (const CategoryRow &row : kCategories) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// One message code and its symbolic name. Apart from 0, the codes go by hundreds: 1xx are
// requests, 2xx replies, 3xx and 4xx broadcasts.
struct MessageRow
{
    int code;
    const char *name;
};

// Broadcasts 403, 416, 417 and 420 have no entry on purpose: they print
// with their number.
const MessageRow kMessages[] = {
    {0, "UNKNOWN"},
    {101, "REQUEST_VALIDATE_PASSWORD"},
    {102, "REQUEST_USER_LIST"},
    {103, "REQUEST_PROFILE_LIST"},
    {104, "REQUEST_GET_SERVICE_STATUS"},
    {105, "REQUEST_SET_SERVICE_STATUS"},
    {106, "REQUEST_INSTALL_DRIVER"},
    {107, "REQUEST_UPDATE_CONFIG"},
    {108, "REQUEST_INJECT_CONFIG"},
    {109, "REQUEST_ADD_PERSONAL_LIST"},
    {110, "REQUEST_ALLOW_CATEGORY"},
    {111, "REQUEST_MODIFY_PLANNING"},
    {112, "REQUEST_MODIFY_QUOTA"},
    {113, "REQUEST_DELETE_USER"},
    {114, "REQUEST_ENABLE_USER"},
    {115, "REQUEST_CHANGE_USERNAME"},
    {116, "REQUEST_CHANGE_PASSWORD"},
    {117, "REQUEST_CHANGE_LEVEL"},
    {118, "REQUEST_CHANGE_LOGGED_USER"},
    {119, "REQUEST_CHANGE_EMAIL"},
    {120, "REQUEST_CHANGE_QUESTION_ANSWER"},
    {121, "REQUEST_CONFIG_ENTRY"},
    {122, "REQUEST_CHANGE_ALLOW_STATISTIC"},
    {123, "REQUEST_START_QUOTA"},
    {124, "REQUEST_ADD_BONUS_QUOTA"},
    {200, "REPLY_TRUE_FALSE"},
    {201, "REPLY_USER_LIST"},
    {202, "REPLY_PROFILE_LIST"},
    {203, "REPLY_GET_SERVICE_STATUS"},
    {204, "REPLY_SET_SERVICE_STATUS"},
    {205, "REPLY_INSTALL_DRIVER"},
    {206, "REPLY_CONFIG_ENTRY"},
    {207, "REPLY_ANSWER_HASH"},
    {300, "BROADCAST_SHOW_NEW_LOGIN_DIALOG"},
    {301, "BROADCAST_SHOW_OLD_PARENT_DIALOG"},
    {302, "BROADCAST_UPDATE_USER_LIST"},
    {303, "BROADCAST_UPDATE_PROFILE_LIST"},
    {400, "BROADCAST_NOTIFY_SERVICE_ACTIVE"},
    {401, "BROADCAST_NOTIFY_SERVICE_INACTIVE"},
    {402, "BROADCAST_NOTIFY_LOGIN"},
    {404, "BROADCAST_NOTIFY_QUOTA_RESET"},
    {405, "BROADCAST_NOTIFY_ENABLE_USER"},
    {406, "BROADCAST_NOTIFY_DISABLE_USER"},
    {407, "BROADCAST_NOTIFY_ADD_USER"},
    {408, "BROADCAST_NOTIFY_DELETE_USER"},
    {409, "BROADCAST_NOTIFY_PLANNING"},
    {410, "BROADCAST_NOTIFY_ADD_WHITELIST"},
    {411, "BROADCAST_NOTIFY_ADD_CATEGORY"},
    {412, "BROADCAST_NOTIFY_QUOTA_START"},
    {413, "BROADCAST_NOTIFY_ALLOWED_NETWORK"},
    {414, "BROADCAST_NOTIFY_FORBIDDEN_NETWORK"},
    {415, "BROADCAST_NOTIFY_CHANGE_PASSWORD"},
    {418, "BROADCAST_NOTIFY_DOWNLOAD_START"},
    {419, "BROADCAST_NOTIFY_DOWNLOAD_FINISHED"},
    {421, "BROADCAST_NOTIFY_HAVE_NEW_VERSION"},
    {422, "BROADCAST_NOTIFY_SILENT_INSTALL_STOP"},
    {423, "BROADCAST_NOTIFY_RESULT_CHECK_UPDATE"},
};

} // namespace

const std::string &toString(UserLevel level)
{
    // Built on first use and kept for the program's life; callers may hold
    // the reference.
    static const std::string texts[]
        = {"Undefined",      "Child 3+", "Pre-teenager 9+", "Teenager 13+", "Adult 18+",
           "Child6Years 6+", "Custom",   "Parent",          "Unknown"};
    // Levels up to LevelParent are used as the index, so the texts must stay in the order of the
    // level numbers. A higher value takes the last entry, "Unknown"; a new text placed before it
    // moves that entry, and the 8 has to follow.
    const size_t index = level <= LevelParent ? level : 8;
    return texts[index];
}

std::string categoryLabel(int id)
{
    const CategoryRow *row = findCategory(id);
    // Id 46 gives "Violence", id 8 "Undefined".
    return row ? row->label : "Undefined";
}

std::string categoryName(int id)
{
    const CategoryRow *row = findCategory(id);
    // The fallback "UNDEFINED" differs from the name of category 0, "UNKNOWN", so a missing row
    // can be told from the real category.
    return row ? row->name : "UNDEFINED";
}

std::string messageTypeName(int code)
{
    for (const MessageRow &row : kMessages) {
        if (row.code == code)
            return row.name;
    }
    // The number is kept so that an unlisted code can still be recognised: 403 gives "Undefined -
    // 403". It prints as unsigned, so -1 gives "Undefined - 4294967295".
    return "Undefined - " + std::to_string(static_cast<uint32_t>(code));
}

std::string dayName(int day)
{
    static const char *const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Days count from Sunday as 0, and only the low byte matters: 256 gives 0 and "Sun", while 7
    // and -1 (255) fall outside the names. Being unsigned, the value needs no test for below 0.
    const unsigned lowByte = static_cast<unsigned>(day) & 0xFFu;
    return lowByte < 7 ? names[lowByte] : "Undefined";
}

KDLogLine &operator<<(KDLogLine &line, CategoryID id)
{
    // The cast selects the operator for plain numbers; passing the id itself would call this same
    // operator again without end.
    return line << static_cast<uint32_t>(id);
}

KDLogLine &operator<<(KDLogLine &line, UserLevel level)
{
    // A disabled line skips the text lookup. The line is returned in both cases, so further output
    // can be chained.
    if (line.isEnabled())
        line << toString(level);
    return line;
}

} // namespace KD
