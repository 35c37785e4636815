#include "contest/ContestEntrant.h"

#include <array>

#include "util/OrvProfile.h"

namespace {

struct CEntrantKey {
    const char* key;
    std::string CContestEntrant::*field;
};

// The keys of the section, one per text field.
const std::array<CEntrantKey, 22> kKeys{{
    {"Call", &CContestEntrant::callsign},
    {"MyNumber", &CContestEntrant::myNumber},
    {"CategoryCode", &CContestEntrant::categoryCode},
    {"CategoryName", &CContestEntrant::categoryName},
    {"Name", &CContestEntrant::name},
    {"Address", &CContestEntrant::address},
    {"Tel", &CContestEntrant::tel},
    {"Email", &CContestEntrant::email},
    {"LicenseClass", &CContestEntrant::licenseClass},
    {"Power", &CContestEntrant::power},
    {"PowerType", &CContestEntrant::powerType},
    {"OpPlace", &CContestEntrant::opPlace},
    {"PowerSupply", &CContestEntrant::powerSupply},
    {"Equipment", &CContestEntrant::equipment},
    {"Comments", &CContestEntrant::comments},
    {"ClubNumber", &CContestEntrant::clubNumber},
    {"Signature", &CContestEntrant::signature},
    {"SignDate", &CContestEntrant::signDate},
    {"CabrilloOperator", &CContestEntrant::cabrilloOperator},
    {"CabrilloBand", &CContestEntrant::cabrilloBand},
    {"CabrilloMode", &CContestEntrant::cabrilloMode},
    {"CabrilloPower", &CContestEntrant::cabrilloPower},
}};

}  // namespace

std::string CContestEntrant::SectionOf(std::string_view contestId) {
    return "Contest " + std::string(contestId);
}

void CContestEntrant::Load(const COrvProfile& profile, std::string_view contestId) {
    const std::string section = SectionOf(contestId);
    const CContestEntrant defaults;
    for (const auto& [key, field] : kKeys)
        this->*field = profile.GetString(section, key, defaults.*field);
    fdCoefficient = profile.GetInt(section, "FdCoefficient", 1);
}

void CContestEntrant::Save(COrvProfile& profile, std::string_view contestId) const {
    const std::string section = SectionOf(contestId);
    COrvProfileUpdate update(profile);
    for (const auto& [key, field] : kKeys) profile.WriteString(section, key, this->*field);
    profile.WriteInt(section, "FdCoefficient", fdCoefficient);
    update.Commit();
}
