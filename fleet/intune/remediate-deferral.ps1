# Intune Remediations, remediation: the deferral profile below, as
# `kestravac defer` writes it. Runs as SYSTEM, in 32-bit or 64-bit
# PowerShell. Exit 0: done. Exit code 7 of kestravac (the change was made,
# but Group Policy or an MDM policy sets other values and will put its own
# back) is reported as done but owned by that policy, not as a failure. Any
# other code is a failure, with kestravac's own words (2: a day count out of
# range).
param(
    # The profile. Intune runs the script without arguments: set the days
    # here, the same in detect-deferral.ps1, before uploading both.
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
    Write-Output 'Failed: kestravac.exe is not installed (the Kestrava MSI installs it).'
    exit 1
}

$arguments = @('--wait', '120', 'defer')
if ($FeatureDays -ge 0) { $arguments += @('--feature', "$FeatureDays") }
if ($QualityDays -ge 0) { $arguments += @('--quality', "$QualityDays") }
$said = (& $kestravac @arguments 2>&1 | Out-String).Trim()
$code = $LASTEXITCODE
$text = switch ($code) {
    0 { "Done: $said" }
    7 { "Done, but owned by Group Policy or MDM, which will put its own values back: $said" }
    default { "Failed (kestravac exit code ${code}): $said" }
}
# Intune keeps the last 2,048 characters of the output.
Write-Output $text.Substring([Math]::Max(0, $text.Length - 2000))
if ($code -eq 0 -or $code -eq 7) { exit 0 }
exit 1
