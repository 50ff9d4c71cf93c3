# Intune Remediations, detection: compliant when Windows Automatic Updates are
# off (kestravac's status rule). Runs as SYSTEM, in 32-bit or 64-bit
# PowerShell. Exit 0: compliant; exit 1: not compliant, the remediation runs.
# When Group Policy or an MDM policy owns these settings and turns updates
# on, a remediation would be undone at the next policy refresh: that is
# reported as compliant, with the owner, and not remediated again and again.
$expected = 'disabled'
$kestravac = @(${env:ProgramFiles(x86)}, $env:ProgramFiles) |
    Where-Object { $_ } |
    ForEach-Object { Join-Path $_ 'Kestrava\kestravac.exe' } |
    Where-Object { Test-Path -LiteralPath $_ } |
    Select-Object -First 1
if (-not $kestravac) {
    Write-Output 'Not compliant: kestravac.exe is not installed (the Kestrava MSI installs it).'
    exit 1
}

$verdict = (& $kestravac check --expect $expected 2>&1 | Out-String).Trim()
if ($LASTEXITCODE -eq 0) {
    Write-Output "Compliant: $verdict"
    exit 0
}
if ($LASTEXITCODE -ne 1) {
    Write-Output "Not compliant: kestravac check ended with exit code ${LASTEXITCODE}: $verdict"
    exit 1
}
$owners = @((& $kestravac status --json | Out-String | ConvertFrom-Json).notes |
    Where-Object { $_.code -eq 'policy-source-conflict' } |
    ForEach-Object { $_.text })
if ($owners.Count -gt 0) {
    $text = "Compliant, but owned by Group Policy or MDM: $($owners -join ' ')"
    Write-Output $text.Substring(0, [Math]::Min($text.Length, 2000))
    exit 0
}
Write-Output "Not compliant: $verdict"
exit 1
