#include <vector>

#include "contest/ContestDefinition.h"

// The definitions the program writes into its folder when they are missing. What the rules of
// each contest say was read from the organisers' published rules; what they leave to the
// operator, or what could not be found, stands in the definition's Note.

#define KORVANE_JARL_OATH                                                                                                                  \
    "Oath=私は、JARL制定のコンテスト規約および電波法令にしたがい運用した結果、ここに提出する"       \
    "サマリーシートおよびログシートなどが事実と相違ないものであることを、私の名誉において誓い" \
    "ます。\n"

#define KORVANE_JARL_MODES      \
    "[Modes]\n"                 \
    "CW=CW,A1,A1A\n"            \
    "SSB=SSB,LSB,USB,A3J,J3E\n" \
    "AM=AM,A3,A3E\n"            \
    "FM=FM,F3,F3E\n"

#define KORVANE_JARL_AREAS "Areas=02-48,101-114\n"

const std::vector<CShippedContest>& ShippedContests() {
    static const std::vector<CShippedContest> kShippedContests{
        {"ALLJA1.kcd",
         "; ALL JA1コンテスト: "
         "1エリアの局は市郡区ナンバー、それ以外の局は都府県支庁ナンバーを送る。\n"
         "[Contest]\n"
         "Name=ALL JA1コンテスト\n"
         "Cabrillo=JARL-ALL-JA1\n"
         "Time=JST\n"
         "Bands=1.9,3.5,7,14,21,28,50,144,430,1200,2400,5600,10G\n" KORVANE_JARL_MODES
         "[Exchange]\n"
         "Sent=Area,Power\n"
         "Received=Area,Power\n" KORVANE_JARL_AREAS "CodeLength=4-6\n"
         "PowerLetters=PLMH\n"
         "[Score]\n"
         "Points=1\n"
         "Multiplier=Area\n"
         "MultiplierPerBand=Yes\n"
         "Dupe=BandMode\n"
         "[ELog]\n" KORVANE_JARL_OATH "Note="
         "1エリア外の局のマルチは1エリアの市郡区に限られるなど、自局の"
         "区分による違いは規約で確かめてください。\n"},
        {"ALLJA.kcd",
         "; ALL JAコンテスト: RST + 都府県支庁ナンバー + 空中線電力を表すアルファベット1文字。\n"
         "[Contest]\n"
         "Name=ALL JAコンテスト\n"
         "Cabrillo=JARL-ALL-JA\n"
         "Time=JST\n"
         "Bands=3.5,7,14,21,28,50\n" KORVANE_JARL_MODES "[Exchange]\n"
         "Sent=Prefecture,Power\n"
         "Received=Prefecture,Power\n" KORVANE_JARL_AREAS "PowerLetters=PLMH\n"
         "[Score]\n"
         "Points=1\n"
         "Multiplier=Prefecture\n"
         "MultiplierPerBand=Yes\n"
         "Dupe=BandMode\n"
         "[ELog]\n" KORVANE_JARL_OATH "Note=14MHz帯は電信のみです。\n"},
        {"ALLCG.kcd",
         "; 全市全郡コンテスト: RST + 市郡区ナンバー + 空中線電力を表すアルファベット1文字。\n"
         "[Contest]\n"
         "Name=全市全郡コンテスト\n"
         "Cabrillo=JARL-ALL-CITIES-GUNS\n"
         "Time=JST\n"
         "Bands=1.9,3.5,7,14,21,28,50,144,430,1200,2400,5600,10G\n" KORVANE_JARL_MODES
         "[Exchange]\n"
         "Sent=CityCode,Power\n"
         "Received=CityCode,Power\n"
         "CodeLength=4-6\n"
         "PowerLetters=PLMH\n"
         "[Score]\n"
         "Points=1\n"
         "Multiplier=CityCode\n"
         "MultiplierPerBand=Yes\n"
         "Dupe=BandMode\n"
         "[ELog]\n" KORVANE_JARL_OATH},
        {"FD.kcd",
         "; フィールドデーコンテスト: "
         "ホームステーションとフィールドデーステーションで送るナンバーが違う。\n"
         "[Contest]\n"
         "Name=フィールドデーコンテスト\n"
         "Cabrillo=JARL-FIELD-DAY\n"
         "Time=JST\n"
         "Bands=1.9,3.5,7,14,21,28,50,144,430,1200,2400,5600,10G\n" KORVANE_JARL_MODES
         "[Exchange]\n"
         "Sent=Area,Power\n"
         "Received=Area,Power\n" KORVANE_JARL_AREAS "CodeLength=4-6\n"
         "PowerLetters=PLMH\n"
         "[Score]\n"
         "Points=1\n"
         "Multiplier=Area\n"
         "MultiplierPerBand=Yes\n"
         "Dupe=BandMode\n"
         "[ELog]\n" KORVANE_JARL_OATH
         "Note=フィールドデーステーションAの得点の倍率はサマリーの FD係数で指定します。\n"},
        {"6D.kcd",
         "; 6m AND DOWNコンテスト: 50MHz帯以上。RST + 市郡区ナンバー + 空中線電力。\n"
         "[Contest]\n"
         "Name=6m AND DOWNコンテスト\n"
         "Cabrillo=JARL-6M-AND-DOWN\n"
         "Time=JST\n"
         "Bands=50,144,430,1200,2400,5600,10G\n" KORVANE_JARL_MODES "[Exchange]\n"
         "Sent=CityCode,Power\n"
         "Received=CityCode,Power\n"
         "CodeLength=4-6\n"
         "PowerLetters=PLMH\n"
         "[Score]\n"
         "Points=1\n"
         "Multiplier=CityCode\n"
         "MultiplierPerBand=Yes\n"
         "Dupe=BandMode\n"
         "[ELog]\n" KORVANE_JARL_OATH},
        {"AA.kcd",
         "; ALL ASIAN DX CONTEST: RS(T) + 年齢2桁（答えたくない場合は 00）。時刻はUTC。\n"
         "[Contest]\n"
         "Name=ALL ASIAN DX CONTEST\n"
         "Cabrillo=AADX\n"
         "Time=UTC\n"
         "Bands=1.9,3.5,7,14,21,28\n"
         "[Modes]\n"
         "CW=CW,A1,A1A\n"
         "PH=SSB,LSB,USB,A3J,J3E,AM,A3,A3E,FM,F3,F3E\n"
         "[Exchange]\n"
         "Sent=Age\n"
         "Received=Age\n"
         "[Score]\n"
         "Points=1\n"
         "BandPoints=1.9:3,3.5:2,28:2\n"
         "Multiplier=CallPrefix\n"
         "MultiplierPerBand=Yes\n"
         "Dupe=Band\n"
         "[ELog]\n" KORVANE_JARL_OATH
         "Note=点数はアジアの局との交信のもの（アジア外の局とは3倍、同じエンティティとは0点）。"
         "アジアの局のマルチはエンティティですが、エンティティ表がないためプリフィックスで数えます"
         "。\n"},
        {"SERIAL.kcd",
         "; シリアルナンバーのコンテスト: RST + 001 から数えるシリアルナンバー。\n"
         "[Contest]\n"
         "Name=シリアルナンバーコンテスト\n"
         "Cabrillo=SERIAL\n"
         "Time=UTC\n"
         "Bands=1.9,3.5,7,10,14,18,21,24,28,50,144,430,1200\n"
         "[Modes]\n"
         "CW=CW,A1,A1A\n"
         "PH=SSB,LSB,USB,A3J,J3E,AM,A3,A3E,FM,F3,F3E\n"
         "RY=RTTY,FT8,FT4,PSK31\n"
         "[Exchange]\n"
         "Sent=Serial\n"
         "Received=Serial\n"
         "SerialWidth=3\n"
         "[Score]\n"
         "Points=1\n"
         "Multiplier=None\n"
         "Dupe=BandMode\n"},
    };
    return kShippedContests;
}

#undef KORVANE_JARL_OATH
#undef KORVANE_JARL_MODES
#undef KORVANE_JARL_AREAS
