// What the profile creation wizard hands to KDDataManager::addNewUser: the
// new profile as the parent chose it. The password is kept in plain text only
// for the one request that creates the profile; it is never cached or logged.
#pragma once

#include "KDCodeTables.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

struct KDNewUserInfo
{
    std::u16string name;
    std::u16string password;
    int32_t rid = 0; // Windows account the profile is bound to; 0 none
    KD::UserLevel level = KD::LevelUndefined;
    uint8_t quota[7] = {24, 24, 24, 24, 24, 24, 24}; // hours, Monday first, 24 unlimited
    uint8_t planning[336];                           // half-hours from Sunday 00:00, 1 allowed

    // Every half-hour allowed until the wizard says otherwise.
    KDNewUserInfo() { std::fill(std::begin(planning), std::end(planning), uint8_t(1)); }
};
