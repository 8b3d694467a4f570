// The data manager's steps that need no service: address unification and
// the password hash kept after the service changed the parent's password.
#include "KDDataManager.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(DataManagerLocalTest, UnifyUrl)
{
    struct Case
    {
        std::u16string in;
        std::u16string out;
    };
    const Case cases[] = {
        {u"", u""},
        {u" \t\f\v\n\r", u""},
        // Blanks go, the last query part goes, the rest stays; the scheme goes
        // after lower-casing.
        {u"  HTTP://Www.Example.COM/Path/?a=1&b=2", u"www.example.com/path/?a=1"},
        {u"example.com/dir//#", u"example.com/dir"},
        {u"http://http://site.fr/x", u"site.fr/x"},
        {u"https://Secure.fr/", u"https://secure.fr"},
        {u"\t\nsite.fr/ \r\f\v", u"site.fr"},
        // Only the last of '#', '?' and '&' cuts.
        {u"a.fr/?x#y&z", u"a.fr/?x#y"},
        {u"a.fr/page?", u"a.fr/page"},
        {u"ftp://A.fr", u"ftp://a.fr"},
        {u"ÉCOLE.fr/", u"école.fr"},
        {u"///", u""},
    };
    KDDataManager *dm = KDDataManager::instance();
    for (const Case &c : cases) {
        std::u16string url = c.in;
        EXPECT_TRUE(dm->unifyURL(url));
        EXPECT_EQ(url, c.out) << QString::fromStdU16String(c.in).toStdString();
    }
}

TEST(DataManagerLocalTest, AdminPasswordHashFromTheNewPassword)
{
    KDDataManager *dm = KDDataManager::instance();
    KDClientData &cache = dm->clientData();
    cache.clear();

    // Without a parent nothing is stored and nothing breaks.
    dm->updateAdminPasswordHash(u"x");
    EXPECT_TRUE(cache.getUserInfoList().empty());

    KDUserInfo parent;
    parent.setName(u"Parent");
    parent.level = KD::LevelParent;
    parent.flags = KDUserInfo::FlagParent;
    parent.passwordType = 2;
    parent.passwordSalt = 0x04030201;
    cache.setUserInfo(1, parent);

    // An empty password hashes the lone NUL's two bytes.
    dm->updateAdminPasswordHash(u"");
    KDUserInfo stored = cache.getUserInfo(1);
    EXPECT_EQ(stored.getPasswordHash(),
              u"96a296d224f285c67bee93c30f8a309157f0daa35dc5b87e410b78630a09cfc7");
    EXPECT_EQ(stored.passwordType, 3);

    dm->updateAdminPasswordHash(u"Nouveau1");
    stored = cache.getUserInfo(1);
    EXPECT_EQ(stored.getPasswordHash(),
              u"2885a84fd99e2fb1cd6654d26e73297178e84d07083f8b72198cb6ff151fedd6");
    // The check is now local: no service is running in this test.
    EXPECT_TRUE(dm->checkAdminPassword(u"Nouveau1"));
    EXPECT_FALSE(dm->checkAdminPassword(u"nouveau1"));
    cache.clear();
}

TEST(DataManagerLocalTest, ServiceStatusIsLocal)
{
    KDDataManager *dm = KDDataManager::instance();
    dm->clientData().clear();
    EXPECT_EQ(dm->getServiceStatusValue(), 0);
    EXPECT_TRUE(dm->getServiceStatus());
    EXPECT_EQ(dm->getServiceStatusValue(), 1);
    EXPECT_TRUE(dm->setServiceStatus(true, 0));
    EXPECT_TRUE(dm->setServiceStatus(false, 0));
    dm->clientData().clear();
}

} // namespace
