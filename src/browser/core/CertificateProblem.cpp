#include "browser/core/CertificateProblem.h"

#include <array>
#include <string_view>
#include <utility>

namespace orbisk::browser {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 18> kProblems{{
    {-150, "証明書の公開鍵が、このサイトに登録された鍵と一致しません。"},
    {-200, "証明書が別のサイトの名前で発行されています。"},
    {-201, "証明書の有効期限が切れているか、まだ有効になっていません。"},
    {-202, "証明書が信頼された認証局から発行されていません（自己署名の証明書など）。"},
    {-203, "証明書に誤りがあります。"},
    {-204, "証明書の失効を確認する手段がありません。"},
    {-205, "証明書が失効していないかを確認できませんでした。"},
    {-206, "証明書は失効しています。"},
    {-207, "証明書が無効です。"},
    {-208, "証明書の署名に安全でない方式が使われています。"},
    {-210, "証明書のサイト名が一意ではありません。"},
    {-211, "証明書の鍵が弱すぎます。"},
    {-212, "証明書のサイト名が、認証局に許された範囲を外れています。"},
    {-213, "証明書の有効期間が長すぎます。"},
    {-214, "証明書が公開の記録（Certificate Transparency）にありません。"},
    {-215, "証明書の認証局はもう信頼されていません。"},
    {-217, "通信を傍受するソフトウェアの証明書が使われています。"},
    {-218, "サイトが古く安全でない暗号化の方式を使っています。"},
}};

}  // namespace

std::string CertificateProblem(int errorCode) {
    for (const auto& [code, text] : kProblems) {
        if (code == errorCode) {
            return std::string(text);
        }
    }
    return "証明書に問題があります（エラー " + std::to_string(errorCode) + "）。";
}

std::string CertificateRefusedNotice(const std::string& host, int errorCode) {
    return host + " の証明書を受け入れなかったため、ページを開きませんでした。" +
           CertificateProblem(errorCode);
}

}  // namespace orbisk::browser
