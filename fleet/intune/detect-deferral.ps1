# Intune Remediations, detection: compliant when kestravac reads the
# deferral profile below as set (status --json: controls.defer, which is
# null for a deferral Windows would not honour). Runs as SYSTEM, in 32-bit or
# 64-bit PowerShell. Exit 0: compliant; exit 1: not compliant, the
# remediation runs. When Group Policy or an MDM policy sets other values, a
# remediation would be undone at the next policy refresh: that is reported
# as compliant, with the owner, and not remediated again and again.
param(
    # The profile. Intune runs the script without arguments: set the days
    # here, the same in remediate-deferral.ps1, before uploading both.
    # Feature updates 0 to 365 days, quality updates 0 to 30 days; -1 leaves
    # that deferral out of the profile.
    [int]$FeatureDays = 30,
    [int]$QualityDays = 7
)
$kestravac = @(${env:ProgramFiles(x86)}, $env:ProgramFiles) |
    Where-Object { $_ } |
    ForEach-Object { Join-Path $_ 'Kestrava\kestravac.exe' } |
    Where-Object { Test-Path -LiteralPath $_ } |
    Select-Object -First 1
if (-not $kestravac) {
    Write-Output 'Not compliant: kestravac.exe is not installed (the Kestrava MSI installs it).'
    exit 1
}

$json = & $kestravac status --json | Out-String
if ($LASTEXITCODE -ne 0) {
    Write-Output "Not compliant: kestravac status ended with exit code ${LASTEXITCODE}."
    exit 1
}
$status = $json | ConvertFrom-Json
$defer = $status.controls.defer
function Deferral($days) {
    if ($null -eq $days) { return 'not deferred' }
    return "deferred $days days"
}
$found = @()
$differs = @()
if ($FeatureDays -ge 0) {
    $found += "feature updates $(Deferral $defer.feature_days)"
    if ($defer.feature_days -ne $FeatureDays) { $differs += "feature updates $(Deferral $defer.feature_days), not $FeatureDays days" }
}
if ($QualityDays -ge 0) {
    $found += "quality updates $(Deferral $defer.quality_days)"
    if ($defer.quality_days -ne $QualityDays) { $differs += "quality updates $(Deferral $defer.quality_days), not $QualityDays days" }
}
if ($differs.Count -eq 0) {
    Write-Output "Compliant: $($found -join ', ')."
    exit 0
}
$owners = @($status.notes |
    Where-Object { $_.code -eq 'policy-source-conflict' } |
    ForEach-Object { $_.text })
if ($owners.Count -gt 0) {
    $text = "Compliant, but owned by Group Policy or MDM: $($owners -join ' ')"
    Write-Output $text.Substring(0, [Math]::Min($text.Length, 2000))
    exit 0
}
Write-Output "Not compliant: $($differs -join '; ')."
exit 1
