local t = {}
local seed = 12345
for i = 1, 200000 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  t[#t+1] = 'item' .. tostring(seed % 1000000)
end
table.sort(t, function(a, b) return a:upper() < b:upper() end)
local function find(s)
  local lo, hi = 1, #t
  local su = s:upper()
  while lo <= hi do
    local mid = (lo + hi) // 2
    local m = t[mid]:upper()
    if m < su then lo = mid + 1 elseif m > su then hi = mid - 1 else return mid end
  end
  return -1
end
local found = 0
for i = 1, 200000 do if find('item' .. tostring(i * 5)) >= 0 then found = found + 1 end end
print(#t, found, t[1])
