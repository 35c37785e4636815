#pragma once

#include <string>
#include <string_view>

class COrvProfile;

// The operator's details for one contest's summary sheet and Cabrillo header, kept in the log's
// settings file in a section of the contest's own ("Contest ALLJA"), so that each contest keeps
// its category, power and own exchange.
struct CContestEntrant {
    std::string callsign;      // as operated, with the portable suffix: "JA1ZZZ/1"
    std::string myNumber;      // the sent number after the RST, serial number aside: "10H"
    std::string categoryCode;  // "XAM", "C7H"
    std::string categoryName;  // "電信電話部門 シングルオペ オールバンド"
    std::string name;
    std::string address;
    std::string tel;
    std::string email;
    std::string licenseClass;
    std::string power;      // watts: "100"
    std::string powerType;  // "定格出力" or "実測出力"
    std::string opPlace;
    std::string powerSupply;
    std::string equipment;
    std::string comments;
    std::string clubNumber;
    std::string signature;
    std::string signDate;  // "2027年5月6日"
    int fdCoefficient = 1;
    // Cabrillo's categories, as its header spells them.
    std::string cabrilloOperator = "SINGLE-OP";
    std::string cabrilloBand = "ALL";
    std::string cabrilloMode = "MIXED";
    std::string cabrilloPower = "LOW";

    static std::string SectionOf(std::string_view contestId);
    void Load(const COrvProfile& profile, std::string_view contestId);
    // Throws CFileException when the settings file cannot be written.
    void Save(COrvProfile& profile, std::string_view contestId) const;
};
