/*
 * Holds the introduction's fixed pages and the position within them. Moves go through
 * setCurrentPage(), which keeps the index in range and signals real changes only; the last-page
 * flag and the colour are derived from that index. On the last page next() no longer moves but
 * writes the end of the first run to the settings.
 */
#include "presentation/account/onboarding_view_state.h"

#include <QVariantMap>
#include <algorithm>

#include "platform/key_value_store.h"
#include "presentation/frame/view_state.h"
#include "presentation/updates/app_update_card_state.h"
#include "services/settings/settings_service.h"

// Built at the first call and unchanged after it. The range of the index and the last page follow
// from its size, so adding a page needs no other change here.
const QList<OnboardingData>& OnboardingViewState::pages() {
  static const QList<OnboardingData> kPages{
      {QStringLiteral("إدارة ذكية ومتكاملة"),
       QStringLiteral("أدر مبيعاتك ومشترياتك ومخزونك ونقاط البيع السريعة بكل احترافية وسلاسة متناهية."),
       QStringLiteral("\ue8d1"), QColor(0xFF6366F1), false},
      {QStringLiteral("تقارير وأرباح فورية"),
       QStringLiteral("احصل على إحصائيات لحظية وتحليلات عميقة تساعدك في اتخاذ قراراتك ومتابعة نمو أرباحك لحظة بلحظة."),
       QStringLiteral("\ue6c4"), QColor(0xFF0EA5E9), false},
      {QStringLiteral("أمان سحابي وعمل أوفلاين"),
       QStringLiteral(
           "بياناتك مشفرة ومزامنة سحابياً لضمان عدم ضياعها، مع دعم كامل للعمل بدون إنترنت وحفظ الفواتير محلياً."),
       QStringLiteral("\ue9e0"), QColor(0xFF10B981), false},
      {QStringLiteral("طرق دخول ذكية وسريعة"),
       QStringLiteral("اختر الطريقة التي تفضلها للوصول إلى حسابك في ثوانٍ معدودة وبأعلى درجات الأمان."),
       QStringLiteral("\uea0b"), QColor(0xFF25D366), true},
  };
  return kPages;
}

OnboardingViewState::OnboardingViewState(SettingsService* settings, KeyValueStore* preferences, QObject* parent)
    : QObject(parent), m_settings(settings), m_preferences(preferences) {}

void OnboardingViewState::setCurrentPage(int page) {
  // With four pages, 7 becomes 3 and -1 becomes 0. currentColor() indexes the list without a check
  // and relies on this.
  page = std::clamp(page, 0, int(pages().size()) - 1);
  if (m_currentPage == page) return;
  m_currentPage = page;
  emit currentPageChanged();
}

void OnboardingViewState::next() {
  if (!isLastPage()) {
    setCurrentPage(m_currentPage + 1);
    return;
  }
  // The card is dismissed before the first run is marked complete, so that whatever reacts to the
  // completion comes after the dismissal.
  AppUpdateCardState::dismissForThisBuild(m_preferences);
  if (m_settings) m_settings->setFirstRunCompleted();
}

void OnboardingViewState::skip() {
  setCurrentPage(int(pages().size()) - 1);
}

QVariantList OnboardingViewState::pageMaps() const {
  QVariantList maps;
  for (const OnboardingData& page : pages()) {
    // QML reads the fields by these keys, so a renamed key must be renamed there too.
    maps << QVariantMap{{QStringLiteral("title"), page.title},
                        {QStringLiteral("description"), page.description},
                        {QStringLiteral("icon"), page.icon},
                        {QStringLiteral("color"), page.color},
                        {QStringLiteral("isLoginMethods"), page.isLoginMethods}};
  }
  return maps;
}
