local parts = {}
for i = 1, 300000 do parts[#parts+1] = tostring(i % 10) end
local s = table.concat(parts)
local n = 0
for i = 1, #s do if s:sub(i,i) == '7' then n = n + 1 end end
local k = 0
for i = 1, 300000 do k = k + s:byte(i) - 48 end
print(#s, n, k)
