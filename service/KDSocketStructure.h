// Base of every message exchanged with the filtering service: the fields of
// the header, the serialised bytes of the last toByteArray, and the header
// building and checking that all message classes share.
#pragma once

#include "KDSocketHeader.h"
#include "KDWire.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

class KDSocketStructure
{
public:
    // Message codes that have a name; the request and reply classes carry
    // their own code as well.
    static constexpr int REQUEST_VALIDATE_PASSWORD = 101;
    static constexpr int REQUEST_USER_LIST = 102;
    static constexpr int REQUEST_PROFILE_LIST = 103;
    static constexpr int REQUEST_GET_SERVICE_STATUS = 104;
    static constexpr int REQUEST_SET_SERVICE_STATUS = 105;
    static constexpr int REQUEST_INSTALL_DRIVER = 106;
    static constexpr int REQUEST_UPDATE_CONFIG = 107;
    static constexpr int REQUEST_INJECT_CONFIG = 108;
    static constexpr int REQUEST_ADD_PERSONAL_LIST = 109;
    static constexpr int REQUEST_ALLOW_CATEGORY = 110;
    static constexpr int REQUEST_MODIFY_PLANNING = 111;
    static constexpr int REQUEST_MODIFY_QUOTA = 112;
    static constexpr int REQUEST_DELETE_USER = 113;
    static constexpr int REQUEST_ENABLE_USER = 114;
    static constexpr int REQUEST_CHANGE_USERNAME = 115;
    static constexpr int REQUEST_CHANGE_PASSWORD = 116;
    static constexpr int REQUEST_CHANGE_LEVEL = 117;
    static constexpr int REQUEST_CHANGE_LOGGED_USER = 118;
    static constexpr int REQUEST_CHANGE_EMAIL = 119;
    static constexpr int REQUEST_CHANGE_QUESTION_ANSWER = 120;
    static constexpr int REQUEST_CONFIG_ENTRY = 121;
    static constexpr int REQUEST_CHANGE_ALLOW_STATISTIC = 122;
    static constexpr int REQUEST_START_QUOTA = 123;
    static constexpr int REQUEST_ADD_BONUS_QUOTA = 124;
    static constexpr int REPLY_TRUE_FALSE = 200;
    static constexpr int REPLY_USER_LIST = 201;
    static constexpr int REPLY_PROFILE_LIST = 202;
    static constexpr int REPLY_GET_SERVICE_STATUS = 203;
    static constexpr int REPLY_SET_SERVICE_STATUS = 204;
    static constexpr int REPLY_INSTALL_DRIVER = 205;
    static constexpr int REPLY_CONFIG_ENTRY = 206;
    static constexpr int REPLY_ANSWER_HASH = 207;
    static constexpr int BROADCAST_SHOW_NEW_LOGIN_DIALOG = 300;
    static constexpr int BROADCAST_SHOW_OLD_PARENT_DIALOG = 301;
    static constexpr int BROADCAST_UPDATE_USER_LIST = 302;
    static constexpr int BROADCAST_UPDATE_PROFILE_LIST = 303;
    static constexpr int BROADCAST_NOTIFY_SERVICE_ACTIVE = 400;
    static constexpr int BROADCAST_NOTIFY_SERVICE_INACTIVE = 401;
    static constexpr int BROADCAST_NOTIFY_LOGIN = 402;
    // The logged-in profile changed: marked in the cache, then as a log-in.
    static constexpr int BROADCAST_NOTIFY_CHANGE_LOGGED_USER = 403;
    static constexpr int BROADCAST_NOTIFY_QUOTA_RESET = 404;
    static constexpr int BROADCAST_NOTIFY_ENABLE_USER = 405;
    static constexpr int BROADCAST_NOTIFY_DISABLE_USER = 406;
    static constexpr int BROADCAST_NOTIFY_ADD_USER = 407;
    static constexpr int BROADCAST_NOTIFY_DELETE_USER = 408;
    static constexpr int BROADCAST_NOTIFY_PLANNING = 409;
    static constexpr int BROADCAST_NOTIFY_ADD_WHITELIST = 410;
    static constexpr int BROADCAST_NOTIFY_ADD_CATEGORY = 411;
    static constexpr int BROADCAST_NOTIFY_QUOTA_START = 412;
    static constexpr int BROADCAST_NOTIFY_ALLOWED_NETWORK = 413;
    static constexpr int BROADCAST_NOTIFY_FORBIDDEN_NETWORK = 414;
    static constexpr int BROADCAST_NOTIFY_CHANGE_PASSWORD = 415;
    // A second copy of the program was started.
    static constexpr int BROADCAST_NOTIFY_SECOND_INSTANCE = 416;
    static constexpr int BROADCAST_NOTIFY_CHECK_UPDATE = 417;
    static constexpr int BROADCAST_NOTIFY_DOWNLOAD_START = 418;
    static constexpr int BROADCAST_NOTIFY_DOWNLOAD_FINISHED = 419;
    static constexpr int BROADCAST_NOTIFY_DOWNLOAD_ERROR = 420;
    static constexpr int BROADCAST_NOTIFY_HAVE_NEW_VERSION = 421;
    static constexpr int BROADCAST_NOTIFY_SILENT_INSTALL_STOP = 422;
    static constexpr int BROADCAST_NOTIFY_RESULT_CHECK_UPDATE = 423;
    static constexpr int BROADCAST_NOTIFY_FIREFOX_INSTALLED = 500;
    static constexpr int BROADCAST_NOTIFY_QUOTA_ONE_HOUR_LEFT = 501;
    static constexpr int BROADCAST_NOTIFY_QUOTA_HALF_HOUR_LEFT = 502;
    static constexpr int BROADCAST_NOTIFY_PARENT_MODE_ACTIVE = 503;
    // The user id, when 3 or more, is the profile logged in again.
    static constexpr int BROADCAST_NOTIFY_PARENT_MODE_INACTIVE = 504;
    // Parent mode active, and the user id marked logged in.
    static constexpr int BROADCAST_NOTIFY_PARENT_MODE_LOGIN = 505;
    static constexpr int BROADCAST_NOTIFY_CHECK_DRIVER = 506;
    // A Windows session event; the text holds its number (7 lock, 8 unlock).
    static constexpr int BROADCAST_NOTIFY_SESSION_EVENT = 507;
    static constexpr int BROADCAST_NOTIFY_DRIVER_DOWNLOAD_START = 508;
    static constexpr int BROADCAST_NOTIFY_DRIVER_DOWNLOAD_FINISHED = 509;
    static constexpr int BROADCAST_NOTIFY_DRIVER_DOWNLOAD_ERROR = 510;
    static constexpr int BROADCAST_NOTIFY_DRIVER_INSTALL_START = 511;
    static constexpr int BROADCAST_NOTIFY_DRIVER_INSTALL_FINISHED = 512;
    // The service has a new category list: the interface restarts.
    static constexpr int BROADCAST_NOTIFY_NEW_CATEGORY_LIST = 513;

    // Results of parsing.
    static constexpr int PARSE_OK = 0;
    static constexpr int PARSE_BAD_DATA = 2;
    static constexpr int PARSE_TOO_SHORT = 3;
    static constexpr int PARSE_BAD_MAGIC = 4;
    static constexpr int PARSE_WRONG_TYPE = 5;
    static constexpr int PARSE_BAD_CHECK = 7;

    explicit KDSocketStructure(int type);
    virtual ~KDSocketStructure();
    KDSocketStructure(const KDSocketStructure &) = delete;
    KDSocketStructure &operator=(const KDSocketStructure &) = delete;

    // Parses a received message into this object; 0 or one of the codes above.
    virtual int fromByteArray(const char *data, uint32_t count) = 0;
    // Serialises header and payload into the object's own buffer, valid until
    // the next call or the object's end; null when it could not be allocated.
    virtual char *toByteArray() = 0;

    // Replaces the buffer by n bytes (zeroed); 1 when they cannot be had, and
    // then there is no buffer and the size is 0.
    int allocateBuffer(int n);
    void buildHeader(KDSocketHeader &header);
    // 0, 3 (fewer than 152 bytes), 4 (bad magic) or 7 (check text wrong).
    static int parseHeader(const char *data, uint32_t count, KDSocketHeader &out);

    const char *getBuffer() const { return buffer.get(); }
    char *getBuffer() { return buffer.get(); }
    int32_t getSize() const { return size; }
    int32_t getType() const { return type; }
    int64_t getTimestamp() const { return timestamp; }
    std::u16string getName() const { return name; }
    // A null pointer leaves the name as it is.
    void setName(const char16_t *text);
    void setTimestamp(int64_t value) { timestamp = value; }

protected:
    // Allocates a message of `total` bytes, writes its header and returns a
    // writer placed at the payload; an invalid writer when allocation failed.
    KD::Wire::Writer startMessage(uint64_t total);
    // The checks every reader starts with: the header, the message type, and
    // taking the timestamp. On 0, `reader` stands at the payload.
    int startParse(const char *data, uint32_t count, KD::Wire::Reader &reader);
    // A payload of integers and sized texts: the whole message written from
    // `fields` in order; null when the buffer cannot be had.
    char *writeFields(std::initializer_list<KD::Wire::Field> fields);
    // Reads `fields` in order after the header's checks; they change only
    // when all of them read, and a field cut short gives PARSE_TOO_SHORT.
    int readFields(const char *data, uint32_t count, std::initializer_list<KD::Wire::Field> fields);
    // A payload that starts with a user id and a count of items (at most
    // `maxItems`): the writer placed after both, or the reader with both read
    // (`result` PARSE_BAD_DATA for a count over `maxItems`).
    struct ItemList
    {
        int result = PARSE_OK;
        KD::Wire::Reader reader;
        int32_t userId = 0;
        uint32_t items = 0;
    };
    KD::Wire::Writer startItemList(uint64_t total, int32_t userId, uint32_t items);
    ItemList startItemList(const char *data, uint32_t count, uint32_t maxItems);
    // Starts a reader on raw bytes (at the payload), for classes that check the
    // type themselves.
    static KD::Wire::Reader readerFor(const char *data, uint32_t count);
    // Bytes of a text on the wire: two per UTF-16 unit.
    static uint64_t textBytes(const std::u16string &text) { return uint64_t(text.size()) * 2; }

private:
    void freeBuffer();

    int32_t type;
    std::unique_ptr<char[]> buffer;
    int32_t size = 0;
    std::u16string name;
    int64_t timestamp;
};
